#include "host/core/script.h"

#include <windows.h>
#ifndef _WIN32
#include <winlinux.h>
#endif

#include <cctype>
#include <cstring>

#include "host/term/streams.h"
#include "host/texts/texts.h"


namespace host {

namespace {

std::string TakeWord(std::string& rest) {
  size_t b = rest.find_first_not_of(" \t");
  if (b == std::string::npos) {
    rest.clear();
    return std::string();
  }
  size_t e = rest.find_first_of(" \t", b);
  std::string w = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
  rest = e == std::string::npos ? std::string() : rest.substr(e);
  return w;
}

bool ToNumber(const std::string& w, int& n) {
  if (w.empty() || w.size() > 6) return false;
  for (char c : w)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  n = std::stoi(w);
  return true;
}

bool IsKind(const std::string& w) {
  return w == "menu" || w == "message" || w == "dialog" || w == "editor" || w == "input";
}

std::string TrimLine(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

bool QueueKey(const std::string& name) {
  WORD vk = 0;
  char ch = 0;
  int n = 0;
  if (name == "esc") {
    vk = VK_ESCAPE;
    ch = 27;
  } else if (name == "enter") {
    vk = VK_RETURN;
    ch = 13;
  } else if (name == "space") {
    vk = VK_SPACE;
    ch = ' ';
  } else if (ToNumber(name, n) && n > 0 && n < 256) {
    vk = static_cast<WORD>(n);
  } else {
    return false;
  }
  INPUT_RECORD rec;
  std::memset(&rec, 0, sizeof rec);
  rec.EventType = KEY_EVENT;
  rec.Event.KeyEvent.bKeyDown = TRUE;
  rec.Event.KeyEvent.wRepeatCount = 1;
  rec.Event.KeyEvent.wVirtualKeyCode = vk;
  rec.Event.KeyEvent.uChar.AsciiChar = ch;
  DWORD written = 0;
  if (!WriteConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &rec, 1, &written) || written != 1)
    Note(Say(TText::KeysNotTaken, name));
  return true;
}

}  // namespace

const char* AskName(TAsk ask) {
  switch (ask) {
    case TAsk::Menu: return "menu";
    case TAsk::Message: return "message";
    case TAsk::Dialog: return "dialog";
    case TAsk::Editor: return "editor";
    case TAsk::Input: return "input";
  }
  return "?";
}

std::string ScriptText(const std::string& rest) {
  std::string s = rest;
  if (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.erase(0, 1);
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos || s[b] != '"') return s;
  std::string r;
  for (size_t i = b + 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') break;
    if (c == '\\' && i + 1 < s.size()) {
      char n = s[++i];
      r += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      continue;
    }
    r += c;
  }
  return r;
}

void TScript::Load(const std::vector<std::string>& lines, FILE* screen) {
  Lines = lines;
  Pos = 0;
  Loaded = true;
  Screen = screen;
}

void TScript::SetInteractive(bool on, FILE* screen) {
  InteractiveMode = on;
  Screen = screen;
}

void TScript::FeedKeys() {
  while (Pos < Lines.size()) {
    std::string rest = TrimLine(Lines[Pos]);
    std::string w = TakeWord(rest);
    if (w.empty() || w[0] == '#') {
      ++Pos;
      continue;
    }
    if (w != "key") return;
    std::string name = TakeWord(rest);
    if (!QueueKey(name)) Fatal(ExitUsage, "script line " + std::to_string(Pos + 1) + ": unknown key \"" + name + "\"");
    Out(Screen, "> key " + name + "\n");
    ++Pos;
  }
}

int TScript::Unused() const {
  int n = 0;
  for (size_t i = Pos; i < Lines.size(); ++i) {
    std::string rest = TrimLine(Lines[i]);
    std::string w = TakeWord(rest);
    if (!w.empty() && w[0] != '#') ++n;
  }
  return n;
}

bool TScript::Parse(const std::string& line, TAsk ask, TAnswer& a, std::string& error) const {
  std::string rest = line;
  std::string w = TakeWord(rest);
  if (IsKind(w)) {
    if (w != AskName(ask)) {
      error = "\"" + line + "\" answers a " + w + ", but the module shows a " + AskName(ask);
      return false;
    }
    w = TakeWord(rest);
  }
  int n = 0;
  a = TAnswer();
  if (w == "cancel" || w == "esc") {
    a.Verb = "cancel";
    return true;
  }
  if (w == "help") {
    a.Verb = "help";
    std::string num = TakeWord(rest);
    if (!num.empty() && !ToNumber(num, a.Number)) {
      error = "help takes an item number";
      return false;
    }
    return true;
  }
  switch (ask) {
    case TAsk::Menu:
    case TAsk::Message:
      if (ToNumber(w, n)) {
        a.Verb = "choose";
        a.Number = n;
        return true;
      }
      error = std::string("a ") + AskName(ask) + " takes a number, cancel or help";
      return false;
    case TAsk::Dialog:
      a.Verb = w;
      if (w == "enter") return true;
      if (w == "set" || w == "check" || w == "click" || w == "button" || w == "focus") {
        if (!ToNumber(TakeWord(rest), a.Number)) {
          error = "dialog " + w + " takes an item number";
          return false;
        }
        if (w == "set") a.Text = ScriptText(rest);
        if (w == "check") {
          std::string v = TakeWord(rest);
          if (v != "on" && v != "off") {
            error = "dialog check takes on or off";
            return false;
          }
          a.Flag = v == "on";
        }
        return true;
      }
      error = "unknown dialog action \"" + w + "\"";
      return false;
    case TAsk::Editor:
      a.Verb = w;
      if (w == "write") {
        a.Text = ScriptText(rest);
        return true;
      }
      if (w == "keep") return true;
      error = "the editor takes write TEXT, keep or cancel";
      return false;
    case TAsk::Input:
      a.Verb = "text";
      a.Text = ScriptText(" " + w + rest);
      return true;
  }
  return false;
}

bool TScript::Next(TAsk ask, TAnswer& answer) {
  if (Loaded) {
    FeedKeys();
    if (Pos < Lines.size()) {
      std::string line = TrimLine(Lines[Pos]);
      size_t b = line.find_first_not_of(" \t");
      line = b == std::string::npos ? std::string() : line.substr(b);
      std::string error;
      if (!Parse(line, ask, answer, error))
        Fatal(ExitHostFailure, "script line " + std::to_string(Pos + 1) + ": " + error);
      answer.Source = "script line " + std::to_string(Pos + 1);
      ++Pos;
      Out(Screen, "> " + line + "\n");
      return answer.Verb != "cancel";
    }
  } else if (InteractiveMode) {
    for (;;) {
      Out(Screen, std::string(AskName(ask)) + "> ");
      std::fflush(Screen);
      char buf[4096];
#ifndef _WIN32
      // The prompt reads whole lines, which the raw key mode would not give.
      if (TerminalKeys) WinAttachTerminalInput(FALSE);
      bool got = std::fgets(buf, sizeof buf, stdin) != nullptr;
      if (TerminalKeys) WinAttachTerminalInput(TRUE);
#else
      bool got = std::fgets(buf, sizeof buf, stdin) != nullptr;
#endif
      if (!got) {
        Out(Screen, "\n");
        return false;
      }
      std::string line = TrimLine(buf);
      size_t b = line.find_first_not_of(" \t");
      if (b == std::string::npos) continue;
      line = line.substr(b);
      if (line.compare(0, 3, "key") == 0) {
        std::string rest = line.substr(3);
        QueueKey(TakeWord(rest));
        continue;
      }
      std::string error;
      if (Parse(line, ask, answer, error)) {
        answer.Source = "terminal";
        return answer.Verb != "cancel";
      }
      Out(Screen, "?? " + error + "\n");
    }
  }
  // Nobody to ask: the user pressed Esc. A module that asks again and again
  // after that would never end the run.
  if (++EscAfterEnd > 100) Fatal(ExitHostFailure, "the module keeps asking after every answer was Esc");
  if (Loaded)
    Out(Screen, "> (end of script) cancel\n");
  else if (!InteractiveMode)
    Note(std::string("no script: the ") + AskName(ask) + " is answered with Esc");
  return false;
}

}  // namespace host
