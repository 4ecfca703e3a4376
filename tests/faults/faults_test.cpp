// The module under failures: every allocation of a listing, a page and a
// settings save fails in turn, and every host service call they make throws
// or answers its failure value in turn. Whatever fails, the host gets its
// failure answer from the exported function and nothing else escapes, no
// memory is lost (LeakSanitizer in the sanitizer build), the progress box is
// closed and the screen under it restored, no file is left open and no
// temporary file is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <winlinux.h>

#include "config/config.h"
#include "faultinject.h"
#include "far/far.h"
#include "jxzven/jxzven.h"
#include "testhost/testhost.h"


namespace {

using faults::Kind;

// Points tried per kind of fault and operation.
// Allocation points are many and alike, so a spread of them is tried;
// service calls are few and each is tried.
constexpr long kMaxAllocPoints = 100;
constexpr long kMaxCallPoints = 200;
// Broken points reported per operation before it stops.
constexpr int kMaxBroken = 3;

const char* const kKindNames[] = {"count", "allocation", "allocation", "service throws", "service fails"};

std::string ReadData(const std::string& name) {
  std::ifstream in(std::string(JX_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Three documents: one well formed, one with an unknown tag, one that ends
// inside its tags.
const char kDocs[] =
    "ZVEN3:FAULTS\r\n"
    "XAB7|DN3:123|TY2:01|ST1:0|DT6:150305|SU4:1250|EE:\r\n"
    "XAB7|DN3:124|QQ2:42|SU2:99|EE:\r\n"
    "XAB7|DN3:125|TY2:0\r\n";

bool IsValidPanel(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE && h != reinterpret_cast<HANDLE>(-2); }

// One run of an operation on a freshly started module: its own host, its own
// files, the settings back at their values afterwards.
class Trial {
 public:
  explicit Trial(const TxxPluginOptions& Defaults) : Saved(Defaults) {
    // Fresh strings: room an earlier run left in them would spare this run
    // an allocation, and its points would not be the dry run's.
    CfgOptions = TxxPluginOptions(Defaults);
    Host = std::make_unique<testhost::TestHost>();
    Host->RootKey = "Software\\JxzvenFaults\\Plugins";
    faults::WithHostRecord(*Host, SetStartupInfo);
    Dir = Host->TempDir();
    EXPECT_TRUE(testhost::TestHost::WriteTextFile(Dir + "\\zven3.ini", ReadData("main/zven3.ini")));
    DocsPath = Dir + "\\docs.txt";
    EXPECT_TRUE(testhost::TestHost::WriteTextFile(DocsPath, kDocs));
    Name.assign(DocsPath.begin(), DocsPath.end());
    Name.push_back('\0');
    Out = Dir + "\\out";
    EXPECT_TRUE(CreateDirectoryA(Out.c_str(), nullptr));
  }

  ~Trial() {
    if (Items && IsValidPanel(Panel)) FreeFindData(Panel, Items, Count);
    if (IsValidPanel(Panel)) ClosePlugin(Panel);
    // The page a run left, if any, is the host's to delete.
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((Out + "\\*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
      do {
        if (fd.cFileName[0] != '.') DeleteFileA((Out + "\\" + fd.cFileName).c_str());
      } while (FindNextFileA(f, &fd));
      FindClose(f);
    }
    RemoveDirectoryA(Out.c_str());
    Host.reset();
    CfgOptions = Saved;
  }

  void Open() {
    Panel = OpenFilePlugin(Name.data(), reinterpret_cast<const unsigned char*>(kDocs), sizeof kDocs - 1);
    ASSERT_TRUE(IsValidPanel(Panel));
  }

  void List() {
    ASSERT_EQ(GetFindData(Panel, &Items, &Count, 0), 1);
    ASSERT_EQ(Count, 3);
  }

  // The host lost a screen it failed to restore: it forgets it.
  void ForgetScreens() {
    std::vector<HANDLE> open;
    for (const testhost::ScreenCall& c : Host->Screens) {
      if (c.Save) open.push_back(c.Handle);
      else if (c.Handle) open.erase(std::remove(open.begin(), open.end(), c.Handle), open.end());
    }
    PluginStartupInfo info = Host->StartupInfo();
    for (HANDLE h : open) info.RestoreScreen(h);
  }

  // Files of the host's folder whose names the module's temporary files get.
  int TempFiles() const {
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA((Dir + "\\*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return 0;
    do {
      n += std::strncmp(fd.cFileName, "JX~", 3) == 0;
    } while (FindNextFileA(f, &fd));
    FindClose(f);
    return n;
  }

  std::unique_ptr<testhost::TestHost> Host;
  std::string Dir, DocsPath, Out;
  std::vector<char> Name;  // DocsPath as the host hands it over
  HANDLE Panel = INVALID_HANDLE_VALUE;
  PluginPanelItem* Items = nullptr;
  int Count = 0;
  TxxPluginOptions Saved;
};

// An operation under test: Prepare runs with nothing armed, Act is the one
// export call that the faults hit, Check judges the run after it (where is
// kDryRun for the run that fails nothing, which must succeed whole). Calls
// names services the dry run must be seen calling: a sweep whose counting
// missed them would try too little.
struct Operation {
  std::function<void(Trial&)> Prepare;
  std::function<void(Trial&)> Act;
  std::function<void(Trial&, const std::string& where)> Check;
  std::vector<std::string> Calls;
};

const std::string kDryRun = "dry run";

// The value of the setting Name in a table of settings.
std::string ValueIn(const TxxPluginOptions& Options, TxxSettingName Name) {
  for (const TxxPluginOption& o : Options)
    if (o.Name == Name.Text) return o.Value;
  ADD_FAILURE() << "no setting " << Name.Text;
  return "";
}

// No handle of the module's still holds the file: it opens for writing with
// no sharing.
bool Released(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

class FaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The registry saves each change durably; in memory that costs nothing.
    char tmpl[] = "/dev/shm/jx-faults-registry-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    RegistryFile = tmpl;
    WinSetRegistryFile(RegistryFile.c_str());
  }
  static void TearDownTestSuite() {
    WinSetRegistryFile(nullptr);
    unlink(RegistryFile.c_str());
  }
  void SetUp() override {
    Defaults = CfgOptions;
    Current = kDryRun;
    std::set_terminate(NameThePoint);
  }
  void TearDown() override { CfgOptions = Defaults; }

  // Runs op once to count its allocations and service calls, then once per
  // point with that point failing, for each kind of fault.
  void EveryPoint(const Operation& op,
                  std::initializer_list<Kind> kinds = {Kind::Alloc, Kind::HostThrow, Kind::HostFail}) {
    int Broken = 0;
    long allocs = 0, calls = 0;
    {
      Trial r(Defaults);
      op.Prepare(r);
      if (HasFatalFailure()) return;
      faults::Arm(Kind::Count);
      op.Act(r);
      faults::Disarm();
      allocs = faults::Allocations();
      calls = faults::ServiceCalls();
      EXPECT_FALSE(faults::Hit()) << "the dry run failed something";
      op.Check(r, kDryRun);
    }
    EXPECT_FALSE(faults::Leaks()) << kDryRun;
    // Without counted points the sweep below would try nothing and pass.
    const std::vector<std::string> log = faults::CallLog();
    EXPECT_EQ(calls, static_cast<long>(log.size())) << "the dry run's calls and its log disagree";
    for (const std::string& service : op.Calls)
      EXPECT_NE(std::find(log.begin(), log.end(), service), log.end())
          << "the dry run did not count a call of " << service;
    for (Kind k : kinds) {
      if (k == Kind::Alloc) {
        EXPECT_GT(allocs, 0) << "the dry run counted no allocation";
      } else {
        EXPECT_GT(calls, 0) << "the dry run counted no service call";
      }
    }
    if (HasFailure()) return;
    for (Kind k : kinds) {
      const long n = k == Kind::Alloc ? allocs : calls;
      for (long p : faults::Points(n, k == Kind::Alloc ? kMaxAllocPoints : kMaxCallPoints)) {
        std::string where;
        const int Before = Parts();
        {
          Trial r(Defaults);
          op.Prepare(r);
          if (HasFatalFailure()) return;
          Current = std::string(kKindNames[static_cast<int>(k)]) + " at point " + std::to_string(p);
          faults::Arm(k, p);
          try {
            op.Act(r);
          } catch (...) {
            faults::Disarm();
            ADD_FAILURE() << kKindNames[static_cast<int>(k)] << " at point " << p << " of " << n
                          << ": an exception left the exported function";
          }
          faults::Disarm();
          where = std::string(kKindNames[static_cast<int>(k)]) + " at point " + std::to_string(p) + " of " +
                  std::to_string(n) + (k == Kind::Alloc ? std::string() : " (" + faults::HitService() + ")");
          // Each point the dry run counted is met again.
          EXPECT_TRUE(faults::Hit()) << where << ": the fault never happened";
          op.Check(r, where);
        }
        // A few broken points say enough.
        if (Parts() > Before && ++Broken >= kMaxBroken) return;
      }
      // One look for lost memory per kind of fault: the sanitizer's report
      // above names where the lost block was allocated.
      EXPECT_FALSE(faults::Leaks()) << kKindNames[static_cast<int>(k)] << ": memory lost";
    }
  }

  // The point being tried, named when a fault ends the program.
  static inline std::string Current;
  static void NameThePoint() {
    std::fprintf(stderr, "\nthe program ends at the fault: %s\n", Current.c_str());
    std::abort();
  }

  static int Parts() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  }

  TxxPluginOptions Defaults;
  static std::string RegistryFile;
};

std::string FaultTest::RegistryFile;

// The host asks for the panel's contents. Screens: whether the check covers
// the screen under the progress box.
Operation Listing(bool Screens = true) {
  auto Result = std::make_shared<int>(-1);
  return {[](Trial& r) { r.Open(); },
          [Result](Trial& r) {
            r.Items = nullptr;
            r.Count = 0;
            *Result = GetFindData(r.Panel, &r.Items, &r.Count, 0);
          },
          [Result, Screens](Trial& r, const std::string& where) {
            EXPECT_TRUE(*Result == 0 || *Result == 1) << where;
            if (where == kDryRun) {
              EXPECT_EQ(*Result, 1) << "the dry run lists nothing";
            }
            if (*Result == 1) {
              EXPECT_EQ(r.Count, 3) << where;
              ASSERT_NE(r.Items, nullptr) << where;
              EXPECT_STREQ(r.Items[0].FindData.cFileName, "000123. 01(0)") << where;
            } else {
              EXPECT_EQ(r.Items, nullptr) << where << ": a failed listing hands nothing over";
              EXPECT_EQ(r.Count, 0) << where;
              r.Items = nullptr;
            }
            if (Screens && where.find("RestoreScreen(saved)") == std::string::npos) {
              EXPECT_EQ(r.Host->OpenScreens(), 0u) << where << ": the progress box left the screen saved";
            } else {
              r.ForgetScreens();
            }
          },
          {"Message", "SaveScreen", "RestoreScreen(saved)"}};
}

TEST_F(FaultTest, ListingUnderServiceFaults) { EveryPoint(Listing(false), {Kind::HostThrow, Kind::HostFail}); }

TEST_F(FaultTest, ListingRestoresTheScreenUnderServiceFaults) {
  EveryPoint(Listing(), {Kind::HostThrow, Kind::HostFail});
}

TEST_F(FaultTest, ListingUnderAllocationFailures) { EveryPoint(Listing(), {Kind::Alloc}); }

TEST_F(FaultTest, Page) {
  int Result = -1;
  std::string Expected;
  EveryPoint({[](Trial& r) {
                r.Open();
                r.List();
              },
              [&](Trial& r) {
                char dest[MAX_PATH];
                std::strncpy(dest, r.Out.c_str(), sizeof dest - 1);
                dest[sizeof dest - 1] = '\0';
                Result = GetFiles(r.Panel, r.Items + 1, 1, 0, dest, OPM_VIEW);
              },
              [&](Trial& r, const std::string& where) {
                EXPECT_TRUE(Result == 0 || Result == 1) << where;
                if (where == kDryRun) {
                  EXPECT_EQ(Result, 1) << "the dry run writes no page";
                }
                const std::string page = r.Out + "\\" + r.Items[1].FindData.cFileName;
                std::string text;
                const bool exists = testhost::TestHost::ReadTextFile(page, text);
                if (Result == 1) {
                  EXPECT_TRUE(exists) << where;
                  if (Expected.empty()) Expected = text;
                  // A host that fails a service (a message text, say) may
                  // change the page; a failed allocation never does.
                  if (where.find("service") == std::string::npos) {
                    EXPECT_EQ(text, Expected) << where;
                  }
                }
                if (exists) {
                  EXPECT_TRUE(Released(page)) << where << ": the page is still open";
                }
                EXPECT_EQ(r.Host->OpenScreens(), 0u) << where;
              },
              {"GetMsg"}});
  EXPECT_NE(Expected.find("QQ - "), std::string::npos);
}

// The host asks for the panel's description; whatever failed, the next call
// describes the panel whole, with every title of every column.
TEST_F(FaultTest, ViewModeAfterAFailedCall) {
  EveryPoint({[](Trial& r) { r.Open(); },
              [](Trial& r) {
                OpenPluginInfo info{};
                GetOpenPluginInfo(r.Panel, &info);
              },
              [](Trial& r, const std::string& where) {
                OpenPluginInfo info{};
                GetOpenPluginInfo(r.Panel, &info);
                ASSERT_EQ(info.PanelModesNumber, 1) << where;
                const PanelMode& mode = info.PanelModesArray[0];
                ASSERT_NE(mode.ColumnTypes, nullptr) << where;
                EXPECT_STREQ(mode.ColumnTypes, "N,C0,D,C4,C5") << where;
                ASSERT_NE(mode.ColumnTitles, nullptr) << where;
                const PluginStartupInfo si = r.Host->StartupInfo();
                const int ids[] = {2, 6, 4, 10, 11};
                for (int j = 0; j < 5; ++j) {
                  ASSERT_NE(mode.ColumnTitles[j], nullptr) << where << " column " << j;
                  EXPECT_STREQ(mode.ColumnTitles[j], si.GetMsg(si.ModuleNumber, ids[j])) << where << " column " << j;
                }
              },
              {"GetMsg"}});
}

// The settings of the panel group, changed and stored with the dialog's first
// button.
void ScriptSettings(Trial& r, bool editorButton) {
  if (editorButton) {
    // The editor button opens the value in the host's editor through a
    // temporary file.
    CfgOption(Setting::PanelDocsDocNumberMask).Kind = okEditorButton;
    CfgOption(Setting::PanelDocsDocNumberMask).EditWidth = 20;
  }
  auto menus = std::make_shared<int>(0);
  r.Host->OnMenu = [menus](const testhost::MenuCall&) { return (*menus)++ == 0 ? 1 : -1; };
  r.Host->OnEditor = [](testhost::EditorCall& e) {
    testhost::TestHost::WriteTextFile(e.FileName, "%3:s");
    return static_cast<int>(EEC_MODIFIED);
  };
  r.Host->OnDialog = [editorButton](testhost::Dialog& d) {
    const int mask = CfgOption(Setting::PanelDocsDocNumberMask).ItemIndex;
    const int size = CfgOption(Setting::PanelDocsSizeAsSumma).ItemIndex;
    if (editorButton) {
      if (mask >= 0) d.Click(mask);
    } else if (mask >= 0) {
      d.SetText(mask, "%3:s");
    }
    if (size >= 0) d.Click(size);
    for (size_t i = 0; i < d.Items().size(); ++i) {
      const FarDialogItem& it = d.Items()[i];
      if (it.Type == DI_BUTTON && !(it.Flags & DIF_BTNNOCLOSE)) return static_cast<int>(i);
    }
    return -1;
  };
}

std::string Stored(const std::string& name) {
  HKEY k = nullptr;
  std::string key = "Software\\JxzvenFaults\\Plugins\\JX-ZVEN";
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return "<none>";
  char buf[256] = {};
  DWORD size = sizeof buf - 1, type = 0;
  LONG rc = RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(buf) : "<none>";
}

void ForgetStored() {
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\JxzvenFaults\\Plugins\\JX-ZVEN");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\JxzvenFaults\\Plugins");
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\JxzvenFaults");
}

void SettingsSave(FaultTest* t, bool editorButton,
                  const std::function<void(const Operation&)>& every) {
  int Result = -1;
  std::string Complete;
  every({[editorButton](Trial& r) {
           ForgetStored();
           ScriptSettings(r, editorButton);
         },
         [&](Trial&) { Result = Configure(0); },
         [&, editorButton](Trial& r, const std::string& where) {
           EXPECT_EQ(Result, 0) << where;
           EXPECT_EQ(r.Host->OpenScreens(), 0u) << where;
           EXPECT_EQ(r.TempFiles(), 0) << where << ": a temporary file was left behind";
           const std::string mask = Stored("PanelDocsDocNumberMask");
           if (where == kDryRun) {
             // The editor gives its lines back each with the separator.
             Complete = mask;
             EXPECT_EQ(mask, editorButton ? "%3:s\f" : "%3:s") << "the dry run stores the new mask";
             EXPECT_EQ(Stored("PanelDocsSizeAsSumma"), "+") << "the dry run stores the new check box";
           } else {
             // Stored as edited, or as it was when the edit failed, or not
             // at all.
             EXPECT_TRUE(mask == Complete || mask == "<none>" ||
                         mask == ValueIn(r.Saved, Setting::PanelDocsDocNumberMask))
                 << where << ": stored " << ::testing::PrintToString(mask);
           }
           ForgetStored();
         },
         editorButton ? std::vector<std::string>{"Menu", "DialogEx", "MkTemp", "Editor"}
                      : std::vector<std::string>{"Menu", "DialogEx"}});
  (void)t;
}

TEST_F(FaultTest, SettingsSave) {
  SettingsSave(this, false, [this](const Operation& op) { EveryPoint(op); });
}

TEST_F(FaultTest, SettingsSaveThroughTheEditor) {
  SettingsSave(this, true, [this](const Operation& op) { EveryPoint(op); });
}

// The remaining exports under the same faults: each answers the host its
// failure value and lets nothing through.
// Whatever failed, every menu text the host is told of is there to read; the
// dry run offers the module in the plugins and configuration menus under its
// title.
TEST_F(FaultTest, StartupAndPluginInfo) {
  auto info = std::make_shared<PluginInfo>();
  EveryPoint({[](Trial&) {},
              [info](Trial& r) {
                *info = PluginInfo{};
                info->StructSize = sizeof *info;
                faults::WithHostRecord(*r.Host, SetStartupInfo);
                GetPluginInfo(info.get());
              },
              [info](Trial& r, const std::string& where) {
                EXPECT_EQ(r.Host->OpenScreens(), 0u) << where;
                const struct {
                  const char* Menu;
                  const char* const* Strings;
                  int Number;
                } menus[] = {{"disk", info->DiskMenuStrings, info->DiskMenuStringsNumber},
                             {"plugins", info->PluginMenuStrings, info->PluginMenuStringsNumber},
                             {"configuration", info->PluginConfigStrings, info->PluginConfigStringsNumber}};
                for (const auto& m : menus) {
                  ASSERT_GE(m.Number, 0) << where << ", " << m.Menu;
                  if (m.Number > 0) {
                    ASSERT_NE(m.Strings, nullptr) << where << ", " << m.Menu;
                  }
                  for (int i = 0; i < m.Number; ++i) EXPECT_NE(m.Strings[i], nullptr) << where << ", " << m.Menu;
                }
                if (where != kDryRun) return;
                const PluginStartupInfo si = r.Host->StartupInfo();
                const std::string title = si.GetMsg(si.ModuleNumber, MsgTitle);
                EXPECT_FALSE(title.empty());
                EXPECT_EQ(info->StructSize, static_cast<int>(sizeof(PluginInfo)));
                ASSERT_EQ(info->PluginMenuStringsNumber, 1);
                EXPECT_EQ(info->PluginMenuStrings[0], title);
                ASSERT_EQ(info->PluginConfigStringsNumber, 1);
                EXPECT_EQ(info->PluginConfigStrings[0], title);
              },
              {"GetMsg"}});
}

TEST_F(FaultTest, OpenFromTheCommandLine) {
  EveryPoint({[](Trial& r) {
                for (TxxPluginOption& o : CfgOptions)
                  if (o.Name == "Allow_OPEN_COMMANDLINE") o.Value = "+";
                testhost::TestHost::SetCurDir(r.Host->ActivePanel, r.Dir);
              },
              [](Trial& r) {
                static char typed[] = "docs.txt";
                r.Panel = OpenPlugin(OPEN_COMMANDLINE, reinterpret_cast<INT_PTR>(typed));
              },
              // A panel that opened is a whole one: it lists the three
              // documents. The dry run opens one.
              [](Trial& r, const std::string& where) {
                EXPECT_TRUE(r.Panel == INVALID_HANDLE_VALUE || IsValidPanel(r.Panel)) << where;
                if (where == kDryRun) {
                  EXPECT_TRUE(IsValidPanel(r.Panel)) << "the dry run opens no panel";
                }
                if (!IsValidPanel(r.Panel)) return;
                r.List();
                EXPECT_STREQ(r.Items[0].FindData.cFileName, "000123. 01(0)") << where;
              },
              {"Control"}});
}

// Whatever failed, the panel is closed and the documents file let go; the
// dry run opens the panel and describes it with its columns.
TEST_F(FaultTest, OpenFileDescribeAndClose) {
  auto opened = std::make_shared<bool>(false);
  auto columns = std::make_shared<std::string>();
  EveryPoint({[](Trial&) {},
              [opened, columns](Trial& r) {
                *opened = false;
                columns->clear();
                r.Panel =
                    OpenFilePlugin(r.Name.data(), reinterpret_cast<const unsigned char*>(kDocs), sizeof kDocs - 1);
                if (!IsValidPanel(r.Panel)) return;
                *opened = true;
                OpenPluginInfo info{};
                GetOpenPluginInfo(r.Panel, &info);
                if (info.PanelModesNumber == 1 && info.PanelModesArray[0].ColumnTypes)
                  *columns = info.PanelModesArray[0].ColumnTypes;
                ClosePlugin(r.Panel);
                r.Panel = INVALID_HANDLE_VALUE;
              },
              [opened, columns](Trial& r, const std::string& where) {
                EXPECT_EQ(r.Panel, INVALID_HANDLE_VALUE) << where;
                EXPECT_TRUE(Released(r.DocsPath)) << where << ": the documents file is still open";
                if (where != kDryRun) return;
                EXPECT_TRUE(*opened) << "the dry run opens no panel";
                EXPECT_EQ(*columns, "N,C0,D,C4,C5") << "the dry run describes no panel";
              },
              {"GetMsg"}});
}

// The release of the listing and the panel gives memory back (LeakSanitizer
// judges that in the sanitizer build) and neither allocates nor calls a
// service, so no fault can reach it; a sweep would try nothing.
TEST_F(FaultTest, ReleaseOfTheListing) {
  const Operation release{[](Trial& r) {
                            r.Open();
                            r.List();
                          },
                          [](Trial& r) {
                            FreeFindData(r.Panel, r.Items, r.Count);
                            r.Items = nullptr;
                            ClosePlugin(r.Panel);
                            r.Panel = INVALID_HANDLE_VALUE;
                          },
                          [](Trial& r, const std::string& where) {
                            EXPECT_EQ(r.Host->OpenScreens(), 0u) << where;
                            EXPECT_EQ(r.TempFiles(), 0) << where;
                          },
                          {}};
  long allocs = 0, calls = 0;
  {
    Trial r(Defaults);
    release.Prepare(r);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IsValidPanel(r.Panel));
    ASSERT_EQ(r.Count, 3);
    faults::Arm(Kind::Count);
    release.Act(r);
    faults::Disarm();
    allocs = faults::Allocations();
    calls = faults::ServiceCalls();
    release.Check(r, kDryRun);
  }
  EXPECT_FALSE(faults::Leaks()) << "the release lost memory";
  // Something the release now allocates or asks the host is a point a fault
  // can hit: then sweep them, EveryPoint(release).
  EXPECT_EQ(allocs, 0) << "the release allocates";
  EXPECT_EQ(calls, 0) << "the release calls the host";
}

}  // namespace
