#!/usr/bin/env bash
# Writes the sample documents files dist/samples/payments.txt (Windows-1251,
# CR LF) and dist/samples/notzven.txt, and the expected reading of every
# document line of payments.txt, tests/data/dist/payments.expect (UTF-8).
#
# Documents are written here in UTF-8; every tag length is counted in bytes of
# the 1251 text, so the lengths stay right whatever letters a value holds.
# Broken documents are made on purpose by writing a piece raw.
#
# payments.expect, one line per document line (the lines after the header, up
# to the EOF line), tab-separated:
#   index   result   tags   message   tag-errors
# index   : 0-based position among the document lines
# result  : ok, NotZvenString, BadEndOfZvenString, BadTagLength,
#           BadTagLengthDefine
# tags    : entries of the tag list after reading (head and end tag included)
# message : the error's message text ("-" for ok, "" shown as "-" too when empty)
# tag-errors: the tags that the dictionary zven3.ini marks, in line order,
#           code:reasons with the reasons unknown, sig, mask and sum (an
#           amount that is no whole number of kopecks) joined by "+" in that
#           order; "-" for none. The end-to-end case sample_tag_errors
#           compares them with what zvenhost check reports.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(cd .. && pwd)
export LC_ALL=C.UTF-8

out=samples/payments.txt
expect=$root/tests/data/dist/payments.expect
mkdir -p samples "$(dirname "$expect")"

lines=()      # document lines (UTF-8)
expects=()    # expectation lines
LINE=''
NTAGS=0
TAGERR='-'

bytes() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251 | wc -c; }

doc() { LINE=$1; NTAGS=1; TAGERR='-'; }                 # head text
t()   { LINE+="|$1$(bytes "$2"):$2"; NTAGS=$((NTAGS + 1)); } # tag with length
t0()  { LINE+="|$1:"; NTAGS=$((NTAGS + 1)); }           # tag without length
raw() { LINE+=$1; }                                      # anything, as it stands
terr() { TAGERR=$1; }                                    # tag errors to expect

emit() {  # <result> <tags> <message>
  lines+=("$LINE")
  local msg=${3:--}
  expects+=("$(( ${#lines[@]} - 1 ))	$1	$2	$msg	$TAGERR")
}
ok()  { t0 EE; emit ok "$NTAGS" -; }                     # end tag, good line
bad() { emit "$@"; }

# Our bank: 044525901. Clients: K00017 ООО "Ромашка", K00023 АО "Север-Транс",
# K00031 ИП Кузнецов, B00401 (banks' own accounts), F00112 ИФНС.
# client code (6), BIC of the bank (9), account (20)
ROM=K00017'044525901''40702810500000000017'
SEV=K00023'044525901''40702810400000000023'
KUZ=K00031'044525901''40802810900000000031'
ENR=R00502'044525902''40702810700000000502'
TEL=R00517'045004903''40702810000000000517'
NAL=F00112'004525988''03100643000000017300'
VOD=R00524'046577904''40702810600000000524'
OWN=B00401'044525901''70601810000000000401'
CAS=B00402'044525901''20202810000000000402'
for v in "$ROM" "$SEV" "$KUZ" "$ENR" "$TEL" "$NAL" "$VOD" "$OWN" "$CAS"; do
  [ ${#v} -eq 35 ] || { echo "client, bank and account must be 35 characters: $v" >&2; exit 1; }
done

pp() {  # common part of a payment order: head num date sum payer name inn kpp payee name purpose
  doc "$1"; t NU "$2"; t DT "$3"; t VO 01; t OC 5; t VP электронно; t SU "$4"
  t PL "$5"; t PN "$6"; t IN "$7"; t KP "$8"; t RC "$9"; t RN "${10}"
  t NP "${11}"
}

# --- payment orders (PP1) ------------------------------------------------------
pp 'NPP1 OP0001' 000101 011226 125000 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$ENR" 'ПАО "Мосэнергосбыт"' 'Оплата электроэнергии за ноябрь 2026 г. по договору 15-2019, в т.ч. НДС 20%'
t NS 20%; t TM 011226093015; t KH 1A2B3C4D; ok

pp 'NPP1 OP0001' 000102 011226 3450075 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$SEV" 'АО "Север-Транс"' 'Оплата по счету 1187 от 25.11.2026 за перевозку грузов, в т.ч. НДС 20%'
t NS 20%; t TM 011226093544; t KH 0F3E2D1C; ok

pp 'NPP1 OP0002' 000103 021226 '      1287400' "$SEV" 'АО "Север-Транс"' 7705123456 770501001 \
   "$NAL" 'УФК по г. Москве (ИФНС России N 5 по г. Москве)' 'Налог на доходы физических лиц за ноябрь 2026 г.'
t KS 01; t OS ТП; t TM 021226101500; t KH 9C8B7A60; ok

pp 'NPP1 OP0002' 000104 021226 99 "$KUZ" 'ИП Кузнецов Андрей Павлович' 771234567890 000000000 \
   "$TEL" 'ПАО "Телеком-Сервис"' 'Оплата услуг связи по лицевому счету 8800112 за декабрь 2026 г. Без НДС'
t TM 021226111205; t KH 00000063; ok

# empty value written with and without its length
pp 'NPP1 OP0002' 000105 031226 500000 "$KUZ" 'ИП Кузнецов Андрей Павлович' 771234567890 000000000 \
   "$NAL" 'УФК по г. Москве (ИФНС России N 5 по г. Москве)' 'Страховые взносы на ОПС в фиксированном размере за 2026 г.'
t KS 09; t0 OS; t TM 031226140000; t KH ABCDEF01; ok

pp 'SPP1 OP0001 повтор' 000106 031226 2160000 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$VOD" 'МУП "Водоканал"' 'Оплата холодного водоснабжения за ноябрь 2026 г., НДС не облагается'
raw '|OS0:'; NTAGS=$((NTAGS + 1)); t TM 031226154510; t KH 12345678; ok

# the line goes on after its end tag: that text is no part of the document
pp 'NPP1 OP0003' 000107 041226 7500000 "$SEV" 'АО "Север-Транс"' 7705123456 770501001 \
   "$ROM" 'ООО "Ромашка"' 'Возврат ошибочно перечисленных средств по п/п 88 от 20.11.2026'
t TM 041226090101; t KH 7E7E7E7E; t0 EE; raw ';принято оператором OP0003'
emit ok "$NTAGS" -

# --- payment requests (PT1) ----------------------------------------------------
pt() {  # head num date sum payer name inn payee name purpose due accept
  doc "$1"; t NU "$2"; t DT "$3"; t VO 02; t OC 5; t VP электронно; t SU "$4"
  t PL "$5"; t PN "$6"; t IN "$7"; t RC "$8"; t RN "$9"; t NP "${10}"
  t SR "${11}"; t AK "${12}"
}
pt 'NPT1 OP0001' 000201 011226 1845000 "$SEV" 'АО "Север-Транс"' 7705123456 "$ENR" 'ПАО "Мосэнергосбыт"' \
   'Требование об оплате электроэнергии по договору 22-2020 за ноябрь 2026 г.' 101226 1
t TM 011226120000; t KH 5A5A5A5A; ok

pt 'NPT1 OP0001' 000202 021226 64000 "$ROM" 'ООО "Ромашка"' 7701234567 "$TEL" 'ПАО "Телеком-Сервис"' \
   'Абонентская плата за выделенный канал, декабрь 2026 г.' '      ' 2
t NS 20%; t TM 021226080000; t KH 0000FA00; ok

pt 'SPT1 OP0002' 000203 051226 1200000 "$KUZ" 'ИП Кузнецов Андрей Павлович' 771234567890 "$VOD" 'МУП "Водоканал"' \
   'Оплата водоотведения по договору 7/26|этап:2, без акцепта согласно договору' 151226 2
t TM 051226103030; t KH C0FFEE00; ok

# --- collection orders (IP1) ---------------------------------------------------
ip() {  # head num date prio sum payer name inn payee name purpose due
  doc "$1"; t NU "$2"; t DT "$3"; t VO 06; t OC "$4"; t SU "$5"
  t PL "$6"; t PN "$7"; t IN "$8"; t RC "$9"; t RN "${10}"; t NP "${11}"; t SR "${12}"
}
ip 'NIP1 OP0002' 000301 071226 3 418230 "$SEV" 'АО "Север-Транс"' 7705123456 "$NAL" \
   'УФК по г. Москве (ИФНС России N 5 по г. Москве)' 'Взыскание налога по требованию N 4411 от 10.11.2026' '      '
t TM 071226091500; t KH 44110000; ok

ip 'NIP1 OP0002' 000302 071226 1 15000000 "$ROM" 'ООО "Ромашка"' 7701234567 "$KUZ" \
   'ИП Кузнецов Андрей Павлович' 'По исполнительному листу ФС 012345678 от 01.12.2026, дело А40-1234/2026' 081226
t TM 071226093000; t KH 0A0B0C0D; ok

# --- memorial orders (MO1) -----------------------------------------------------
mo() {  # head num date sum debit credit purpose debited
  doc "$1"; t NU "$2"; t DT "$3"; t VO 09; t SU "$4"; t PL "$5"; t RC "$6"; t NP "$7"; t SP "$8"
}
mo 'NMO1 0101 закрытие дня' 000401 011226 35000 "$OWN" "$ROM" 'Комиссия за ведение счета за ноябрь 2026 г.' 01.12.26
t TM 011226235900; t KH 00FF00FF; ok
mo 'NMO1 0101' 000402 021226 2250 "$ROM" "$OWN" 'Плата за выдачу выписки на бумажном носителе' 02.12.26
t TM 021226235900; t KH 11223344; ok
mo 'NMO1 0102' 000403 041226 12345678 "$CAS" "$SEV" 'Зачисление наличных денежных средств, объявление N 77' 04.12.26
t TM 041226163000; t KH 9ABCDEF0; ok
mo 'SMO1 0102' 000404 141226 5 "$KUZ" "$OWN" 'Проценты по овердрафту за 14.12.2026' 14.12.26
t TM 141226235959; t KH 00000005; ok

# --- documents that the dictionary marks (they are read to their end) --------
pp 'NPP1 OP0003' 000108 081226 18000 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$TEL" 'ПАО "Телеком-Сервис"' 'Оплата услуг связи по счету 55 за декабрь 2026 г.'
t ZZ ПРОБА; t TM 081226100000; t KH 55000000; terr 'ZZ:unknown'; ok

pp 'NPP1 OP0003' 000109 081226 240000 "$SEV" 'АО "Север-Транс"' 7705123456 770501001 \
   "$ENR" 'ПАО "Мосэнергосбыт"' 'Оплата электроэнергии по счету 9-12 от 05.12.2026'
t SR 201226; t TM 081226101500; t KH 09120000; terr 'SR:sig'; ok

pp 'NPP1 OP0001' 000110 310226 77700 "$KUZ" 'ИП Кузнецов Андрей Павлович' 771234567890 000000000 \
   "$VOD" 'МУП "Водоканал"' 'Оплата по счету 1010 за водоснабжение'
t TM 091226110000; t KH 77700000; terr 'DT:mask'; ok

pp 'NPP1 OP0001' 000111 091226 1250.00 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$SEV" 'АО "Север-Транс"' 'Оплата счета 1201 за перевозку, в т.ч. НДС 20%'
t NS 20%; t TM 091226113000; t KH 12010000; terr 'SU:mask+sum'; ok

pp 'NPP1 OP0002' 000112 091226 93000 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$TEL" 'ПАО "Телеком-Сервис"' 'Оплата за услуги связи по счёту 93 от 01.12.2026'
t TM 091226120000; t KH 0093abcd; terr 'NP:mask,KH:mask'; ok

pt 'NPT1 OP0002' 000204 101226 310000 "$KUZ" 'ИП Кузнецов Андрей Павлович' 77123456789 "$ENR" 'ПАО "Мосэнергосбыт"' \
   'Оплата электроэнергии за ноябрь 2026 г.' 201226 1
t KS 1A; t TM 101226090000; t KH 31000000; terr 'IN:mask,KS:sig+mask'; ok

mo 'NMO1 0101' 000405 101226 1500 "$OWN" "$KUZ" 'Возврат комиссии' 10.12.26
t OC 5; t TM 101226180000; t KH 00001500; terr 'OC:sig'; ok

# --- one value rejected by each kind of mask ------------------------------------
# a fixed field with the rest after it (KP, KS), a literal end (NS), up to a
# length (KH)
pp 'NPP1 OP0003' 000122 141226 55500 "$ROM" 'ООО "Ромашка"' 7701234567 770101001XYZ \
   "$SEV" 'АО "Север-Транс"' 'Оплата по счету 1410 за перевозку, в т.ч. НДС 20%'
t KS 011; t NS 20%%; t TM 141226100000; t KH 1A2B3C4D5; terr 'KP:mask,KS:mask,NS:mask,KH:mask'; ok
# one digit (OC, AK), ten or twelve digits (IN), a date or six blanks (SR)
doc 'NPT1 OP0002'; t NU 000207; t DT 141226; t VO 02; t OC 55; t VP электронно; t SU 87000
t PL "$KUZ"; t PN 'ИП Кузнецов Андрей Павлович'; t IN 7712345678901; t RC "$TEL"
t RN 'ПАО "Телеком-Сервис"'; t NP 'Оплата услуг связи за декабрь 2026 г.'; t SR 2012260; t AK 12
t TM 141226110000; t KH 00087000; terr 'OC:mask,IN:mask,SR:mask,AK:mask'; ok
# client, bank and account in one value (PL), a date with points (SP), date
# and time (TM)
mo 'NMO1 0102' 000408 141226 2500 "${OWN}1" "$ROM" 'Комиссия за справку' 14.12.26X
t TM 141226250000; t KH 00002500; terr 'PL:mask,SP:mask,TM:mask'; ok
# one to six digits (NU), text up to a length (VP, OS)
doc 'NPP1 OP0001'; t NU 0001231; t DT 141226; t VO 01; t OC 5; t VP 'электронно, срочно!!!'
t SU 31000; t PL "$ROM"; t PN 'ООО "Ромашка"'; t IN 7701234567; t KP 770101001; t RC "$TEL"
t RN 'ПАО "Телеком-Сервис"'; t NP 'Оплата по счету 1231'; t OS ТПЗ; t TM 141226120000; t KH 00031000
terr 'NU:mask,VP:mask,OS:mask'; ok

# --- broken documents: signature not three characters -------------------------
doc ''; bad NotZvenString 0 ''
doc 'N P1 OP0001'; t NU 000113; t DT 111226; t SU 10000; t0 EE
bad NotZvenString 0 "$LINE"
doc 'NPP'; bad NotZvenString 0 'NPP'
doc 'NPP  OP0002'; t NU 000114; t DT 111226; t SU 20000; t0 EE
bad NotZvenString 0 "$LINE"

# --- broken documents: the line ends inside a tag -----------------------------
# no end tag
pp 'NPP1 OP0001' 000115 111226 330000 "$ROM" 'ООО "Ромашка"' 7701234567 770101001 \
   "$SEV" 'АО "Север-Транс"' 'Оплата по договору 44 за декабрь 2026 г.'
t TM 111226100000; t KH 33000000
bad BadEndOfZvenString "$NTAGS" '|KH8:'
# a length that runs past the end of the line: that tag takes the rest
doc 'NPP1 OP0002'; t NU 000116; t DT 111226; t VO 01; t OC 5; t SU 440000
raw '|NP80:Оплата по счету 16|EE:'; NTAGS=$((NTAGS + 1))
bad BadEndOfZvenString "$NTAGS" '|NP80:'
# the line was cut in the middle of a value
doc 'NPT1 OP0001'; t NU 000205; t DT 121226; t VO 02; t OC 5; t SU 52000; t PL "$SEV"
raw '|PN24:АО "Севе'; NTAGS=$((NTAGS + 1))
bad BadEndOfZvenString "$NTAGS" '|PN24:'

# --- broken documents: no bar where the next tag must begin -------------------
# the value is one character shorter than its length says
doc 'NPP1 OP0003'; t NU 000117; raw '|DT6:12122|VO2:01'; NTAGS=$((NTAGS + 1))
raw '|OC1:5|SU5:60000|EE:'; terr 'DT:mask'
bad BadTagLength "$NTAGS" '|DT6:'
# the value is one character longer than its length says
doc 'NPP1 OP0003'; t NU 000118; t DT 121226; t VO 01; t OC 5; raw '|SU5:125000'; NTAGS=$((NTAGS + 1))
raw "|PL35:$ROM|EE:"
bad BadTagLength "$NTAGS" '|SU5:'
# blanks after the last tag instead of the end tag
mo 'NMO1 0102' 000406 121226 4400 "$OWN" "$ROM" 'Комиссия за перевод' 12.12.26
t TM 121226235900; t KH 00004400; raw '   '
bad BadTagLength "$NTAGS" '|KH8:'
# a blank between two tags
doc 'NIP1 OP0002'; t NU 000303; raw ' '; t DT 121226; t0 EE
NTAGS=2; bad BadTagLength 2 '|NU6:'
# a line without any bar: the total line of the package, left in the file;
# what it states is what check reports for the whole file (the dist check
# compares them)
doc 'Итого за 15.12.2026: документов 46, сумма 30476879.37'
bad BadTagLength 1 ''

# --- broken documents: bad tag header or length -------------------------------
doc 'NPP1 OP0001'; t NU 000119; t DT 131226; raw '|SU1O:1250000000|EE:'
bad BadTagLengthDefine "$NTAGS" '|SU1O:'
doc 'NPP1 OP0001'; t NU 000120; t DT 131226; raw '|NP-6:Оплата|EE:'
bad BadTagLengthDefine "$NTAGS" '|NP-6:'
doc 'NPT1 OP0002'; t NU 000206; raw '|DT6131226|VO2:02|OC1:5|EE:'
bad BadTagLengthDefine "$NTAGS" '|DT6131226|VO2:'
doc 'NMO1 0101'; t NU 000407; t DT 131226; t VO 09; t SU 100; raw '|EE'
bad BadTagLengthDefine "$NTAGS" '|SU3:'
doc 'NPP1 OP0002'; t NU 000121; raw '|DT6 :131226|EE:'
bad BadTagLengthDefine "$NTAGS" '|DT6 :'

# --- amounts ------------------------------------------------------------------
# thirty million roubles: past what 32 bits hold, within the 15 digits the
# dictionary allows
pp 'NPP1 OP0003' 000123 151226 3000000000 "$SEV" 'АО "Север-Транс"' 7705123456 770501001 \
   "$TEL" 'ПАО "Телеком-Сервис"' 'Оплата по договору 2026-15 за оборудование связи, в т.ч. НДС 20%'
t NS 20%; t TM 151226094500; t KH 3B9ACA00; ok
# an amount written with a blank between the thousands: the mask takes it, but
# it is no whole number of kopecks, so its tag is marked and it counts as 0
pp 'NPP1 OP0003' 000124 151226 '12 345' "$KUZ" 'ИП Кузнецов Андрей Павлович' 771234567890 000000000 \
   "$VOD" 'МУП "Водоканал"' 'Оплата по счету 1512 за водоснабжение'
t TM 151226101000; t KH 00012345; terr 'SU:sum'; ok

# --- write the files -----------------------------------------------------------
{
  printf '%s\n' 'ZVEN3:BANK 044525901 2026-12-15 ПАКЕТ 0017'
  printf '%s\n' "${lines[@]}"
  printf '%s\n' 'EOF'
  printf '%s\n' "Контрольная строка пакета: ${#lines[@]} строк."
  doc 'NPP1 OP0009'; t NU 999999; t DT 151226; t SU 100; t0 EE
  printf '%s\n' "$LINE"
} | iconv -f UTF-8 -t CP1251 | LC_ALL=C sed 's/$/\r/' >"$out.tmp"
mv "$out.tmp" "$out"

{
  printf '# Expected reading of dist/samples/payments.txt (made by dist/src/make-samples.sh).\n'
  printf '# index\tresult\ttags\tmessage\ttag-errors\n'
  printf '%s\n' "${expects[@]}"
} >"$expect.tmp"
mv "$expect.tmp" "$expect"

{
  printf '%s\n' 'Выписка по счету 40702810500000000017 за 15.12.2026' \
    'Это обычный текстовый файл, а не файл документов: первая строка' \
    'не начинается с ZVEN3: и модуль его не открывает.' \
    'zven3: в нижнем регистре тоже не подходит.'
} | iconv -f UTF-8 -t CP1251 | LC_ALL=C sed 's/$/\r/' >samples/notzven.txt
echo "${#lines[@]} document lines"
