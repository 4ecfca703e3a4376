# Inputs that are not documents files.

case_input_not_a_file() { # a FIFO, a device or a folder as input would block or be misread
  mkfifo "$WORK/fifo"
  local f
  for f in "$WORK/fifo" /dev/zero "$WORK"; do
    timeout 10 "${HOST[@]}" check "$f" --registry "$REG" >"$WORK/in.out" 2>"$WORK/in.err" </dev/null
    RC=$?
    rc_is in 3
  done
}
