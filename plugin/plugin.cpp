#include "plugin/plugin.h"

#include <algorithm>
#include <cstring>

#include "plugin/farapi.h"
#include "xxlib/xxerror.h"
#include "xxlib/xxstr.h"

namespace {

const int32_t kBarWidth = 50;
const char kCellFilled = '\xDB';  // full block in the OEM page
const char kCellEmpty = '\xB0';  // light shade
const int kVkEscape = 27;
const char kTempPrefix[] = "JX~";
const char kEndOfFile = 26;

// Copies text into a fixed host field of `size` bytes, cut to size - 1 and
// always terminated.
void CopyCut(char* dest, size_t size, const char* text, size_t length) {
  size_t n = std::min(length, size - 1);
  std::memcpy(dest, text, n);
  dest[n] = '\0';
}

std::vector<const char*> TextPointers(const std::vector<std::string>& lines) {
  std::vector<const char*> ptrs;
  ptrs.reserve(lines.size());
  for (const std::string& s : lines) ptrs.push_back(s.c_str());
  return ptrs;
}

[[noreturn]] void RaiseFileError(const std::string& what, const std::string& fileName) {
  DWORD code = GetLastError();
  throw EOSError(what + " " + fileName + " (error " + IntToStr(code) + ")", code);
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : H(h) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Valid() const { return H != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return H; }
  bool Close() {
    if (!Valid()) return true;
    bool ok = CloseHandle(H) != FALSE;
    H = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE H;
};

// Deletes the temporary file when the edit ends, however it ends. Armed only
// once we created the file, so a name that was taken meanwhile is never ours
// to delete.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::string name) : Name(std::move(name)) {}
  ~TempFileGuard() {
    if (Armed) DeleteFileA(Name.c_str());
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void Arm() { Armed = true; }

 private:
  std::string Name;
  bool Armed = false;
};

void WriteTempFile(const std::string& fileName, const std::string& data, TempFileGuard& guard) {
  // CREATE_NEW: the name comes from the host's temp folder; a file that
  // appeared there under it meanwhile is somebody else's.
  FileHandle file(CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file.Valid()) RaiseFileError("Cannot create", fileName);
  guard.Arm();
  size_t done = 0;
  while (done < data.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file.Get(), data.data() + done, chunk, &written, nullptr) || written == 0)
      RaiseFileError("Cannot write", fileName);
    done += written;
  }
  if (!FlushFileBuffers(file.Get())) RaiseFileError("Cannot write", fileName);
  if (!file.Close()) RaiseFileError("Cannot write", fileName);
}

std::string ReadTempFile(const std::string& fileName) {
  FileHandle file(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) RaiseFileError("Cannot open", fileName);
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buf, sizeof buf, &got, nullptr)) RaiseFileError("Cannot read", fileName);
    if (got == 0) break;
    data.append(buf, got);
  }
  return data;
}

// The file as the editor left it, line by line: LF ends a line, CR is never
// part of one (a lone CR is dropped), code 26 ends the file; every line gets
// lineEnd after it.
std::string JoinEditedLines(const std::string& data, const std::string& lineEnd) {
  std::string text;
  size_t end = data.find(kEndOfFile);
  if (end == std::string::npos) end = data.size();
  std::string line;
  bool pending = false;  // a line has started and is not yet ended
  for (size_t i = 0; i < end; ++i) {
    char c = data[i];
    if (c == '\n') {
      text += line;
      text += lineEnd;
      line.clear();
      pending = false;
    } else if (c != '\r') {
      line += c;
      pending = true;
    }
  }
  if (pending) {
    text += line;
    text += lineEnd;
  }
  return text;
}

// The module's one progress box.
struct Progress {
  HANDLE Screen = INVALID_HANDLE_VALUE;
  // The console input the box asks about Esc, looked up once for the box.
  HANDLE Input = INVALID_HANDLE_VALUE;
  std::string Lines[3];
  int32_t Total = 0;
  int32_t Position = 0;
  int32_t Filled = 0;
  bool Active = false;
};

Progress Box;

void DrawProgress() {
  const char* items[3] = {Box.Lines[0].c_str(), Box.Lines[1].c_str(), Box.Lines[2].c_str()};
  FarInfo.Message(FarInfo.ModuleNumber, 0, "", items, 3, 0);
}

}  // namespace

int FarMessage(const std::string& helpTopic, const std::vector<std::string>& lines, DWORD flags, int buttons) {
  std::vector<const char*> items = TextPointers(lines);
  return FarInfo.Message(FarInfo.ModuleNumber, flags, helpTopic.c_str(), items.data(),
                         static_cast<int>(items.size()), buttons);
}

int FarMenu(const std::string& helpTopic, const std::vector<std::string>& items, DWORD flags,
            const std::string& title, int selected) {
  std::vector<FarMenuItem> menu(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    FarMenuItem& item = menu[i];
    const std::string& text = items[i];
    CopyCut(item.Text, sizeof item.Text, text.data(), text.size());
    item.Selected = selected >= 0 && static_cast<size_t>(selected) == i ? 1 : 0;
    item.Checked = 0;
    item.Separator = !text.empty() && text[0] == '-' ? 1 : 0;
  }
  return FarInfo.Menu(FarInfo.ModuleNumber, -1, -1, 0, flags, title.c_str(), "", helpTopic.c_str(), nullptr,
                      nullptr, menu.data(), static_cast<int>(menu.size()));
}

void SetDialogItem(FarDialogItem& item, int X1, int Y1, int X2, int Y2, int type, DWORD flags, const char* data,
                   INT_PTR selected) {
  item.Type = type;
  item.X1 = X1;
  item.Y1 = Y1;
  item.X2 = X2;
  item.Y2 = Y2;
  item.Flags = flags;
  if (data) CopyCut(item.Data, sizeof item.Data, data, std::strlen(data));
  item.Selected = selected;
}

std::string PanelCurDir(bool active) {
  // A failed call leaves the record zero-filled: the directory reads empty.
  PanelInfo info{};
  FarInfo.Control(INVALID_HANDLE_VALUE, active ? FCTL_GETPANELINFO : FCTL_GETANOTHERPANELINFO, &info);
  const char* end = std::find(info.CurDir, info.CurDir + sizeof info.CurDir, '\0');
  std::string dir(info.CurDir, static_cast<size_t>(end - info.CurDir));
  dir = TrimRight(dir);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

bool EditInEditor(std::string& text, const std::string& separator, const std::string& title, int X1, int Y1, int X2,
                  int Y2, int startLine, int startCol) {
  char nameBuf[MAX_PATH + 1] = {};
  if (!FarFsf.MkTemp || !FarFsf.MkTemp(nameBuf, kTempPrefix))
    throw Exception("Cannot make a temporary file name");
  nameBuf[MAX_PATH] = '\0';
  const std::string fileName(nameBuf);

  TempFileGuard guard(fileName);
  WriteTempFile(fileName, separator.empty() ? text : ReplaceAll(text, separator, "\r\n"), guard);
  int result = FarInfo.Editor(fileName.c_str(), title.c_str(), X1, Y1, X2, Y2, EF_DISABLEHISTORY, startLine, startCol);
  if (result != EEC_MODIFIED) return false;
  text = JoinEditedLines(ReadTempFile(fileName), separator.empty() ? std::string("\r\n") : separator);
  return true;
}

void ProgressBegin(const std::string& title, const std::string& message, int32_t total) {
  if (Box.Active) ProgressEnd();
  Box.Screen = FarInfo.SaveScreen(0, 0, -1, -1);
  // From here on the saved screen is ours: a box that cannot be drawn gives
  // it back before the error goes on.
  try {
    Box.Input = GetStdHandle(STD_INPUT_HANDLE);
    Box.Total = total;
    Box.Position = 0;
    Box.Filled = 0;
    Box.Lines[0] = title;
    Box.Lines[1] = CenterStr(message, kBarWidth, ' ');
    Box.Lines[2] = std::string(kBarWidth, ' ');
    DrawProgress();
  } catch (...) {
    ProgressEnd();
    throw;
  }
  Box.Active = true;
}

void ProgressStep(int32_t position, bool checkEsc) {
  if (checkEsc && PeekKeyOf(Box.Active ? Box.Input : GetStdHandle(STD_INPUT_HANDLE)) == kVkEscape) {
    ProgressEnd();
    throw EAbort();
  }
  if (!Box.Active || Box.Total <= 0) return;
  if (position < 0) {
    if (Box.Position < INT32_MAX) ++Box.Position;
  } else {
    Box.Position = position;
  }
  // 64 bits: position × 50 must not wrap for large files.
  int32_t n = static_cast<int32_t>(std::min<int64_t>(int64_t{Box.Position} * kBarWidth / Box.Total, kBarWidth));
  if (n <= Box.Filled) return;
  Box.Filled = n;
  Box.Lines[2] = std::string(n, kCellFilled) + std::string(kBarWidth - n, kCellEmpty);
  DrawProgress();
}

void ProgressEnd() {
  // Forget everything first, so a failure while restoring leaves a closed box.
  HANDLE screen = Box.Screen;
  Box = Progress{};
  if (screen != INVALID_HANDLE_VALUE) {
    // The saved screen goes back even when the re-read before it fails.
    try {
      FarInfo.RestoreScreen(nullptr);
    } catch (...) {
      FarInfo.RestoreScreen(screen);
      throw;
    }
    FarInfo.RestoreScreen(screen);
  }
}

int PeekKey() { return PeekKeyOf(GetStdHandle(STD_INPUT_HANDLE)); }

int PeekKeyOf(HANDLE input) {
  INPUT_RECORD record{};
  DWORD count = 0;
  if (!PeekConsoleInputA(input, &record, 1, &count) || count == 0) return -1;
  if (!ReadConsoleInputA(input, &record, 1, &count) || count == 0) return -1;
  if (record.EventType != KEY_EVENT) return -1;
  return record.Event.KeyEvent.wVirtualKeyCode;
}
