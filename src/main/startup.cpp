// Start-up: the environment's and the command line's settings, the start screen, and the analysis
// of the logs named.
#include "main/startup.h"

#include <glob.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>

#include "model/exit_status.h"
#include "log/analyse_logs.h"
#include "log/log_scanner.h"
#include "log/progress.h"
#include "app/context.h"
#include "main/odd_logs.h"
#include "platform/command.h"
#include "platform/memory.h"
#include "platform/sjis.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/panes.h"

namespace {

// Log-file names that came from expanding a wildcard: every article points at its name, so they
// live as long as the program.
std::deque<std::string> g_expandedNames;

// --list and --export write nothing but the listing on stdout: their messages go to stderr.
bool g_messagesToStderr = false;

// A decimal integer in the manner of "%d": leading blanks, a sign, at least one digit; what
// follows the digits is ignored.
bool ReadDecimal(const char* s, int* out) {
  errno = 0;
  char* end = nullptr;
  long v = strtol(s, &end, 10);
  if (end == s) return false;
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
  *out = static_cast<int>(v);
  return true;
}

bool Prefix(const char* arg, const char* option, size_t n) { return strncasecmp(arg, option, n) == 0; }

void TerminalSize(int* rows, int* cols) {
  struct winsize ws {};
  *rows = 25;
  *cols = 80;
  for (int fd : {STDOUT_FILENO, STDIN_FILENO, STDERR_FILENO}) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      *rows = ws.ws_row;
      *cols = ws.ws_col;
      return;
    }
  }
}

void InstallAttention(ReaderContext* rc, char* value) {
  AttentionNode* list = SetAttentionString(value);
  FreeAttentionList(rc->attentionList);
  rc->attentionList = list;
  if (list) rc->flags |= FlagAttention;
}

const char kUsage[] =
    "コマンド文法\n\t%s [オプション] ファイル１ [ファイル２ [...]]\n\nオプション\n\t-ep "
    "エディターパス\t-pp ページャーパス\n\t-rp レスポンスパス\t-hs ハンドル文字列\n\t-lp "
    "印刷コマンドパス\t-v  ログ入力処理の詳細情報表示\n\t-as 検索文字列\t\t-qs "
    "引用プロンプト文字列\n\t-bc ボスが来たコマンド\t-bf ボスが来たファイル\n\t-sc "
    "ＣＲＴシャッターコマンド\n\t-st ＣＲＴシャッター起動時間（秒）\n\t-ss スクロール行数\t-ns "
    "次ボードの検索せず\n\t-sp "
    "保存ファイルパス\n\nファイル１、ファイル２,...\t入力ログファイル（ワイルドカード可能）\n\n";

const char kExtensionUsage[] =
    "拡張オプション\n\t--list  解析結果を標準出力に一覧表示して終了\n\t--help  この説明を表示\n"
    "\t--version  版数を表示\n\t--editor-sjis  エディターとページャーにシフトJISのまま渡す\n"
    "\t--no-mouse  マウスを使わない（端末の範囲選択のため）\n"
    "\t--export mbox|maildir ディレクトリ  ボードごとのメールフォルダーに書き出して終了\n"
    "\t--resume ファイル  書き出しに使うレジュームファイル（変更しません）\n"
    "\t--  以降の引数はすべて入力ログファイル\n\n";

// How many values follow an extension option that takes them (0: not one of those).
int ExtensionValues(const char* arg) {
  if (strcmp(arg, "--export") == 0) return 2;
  if (strcmp(arg, "--resume") == 0) return 1;
  return 0;
}

// The options of this build; each begins with "--".
enum class Extension { List, Help, Version, EditorShiftJis, NoMouse };
struct ExtensionName {
  const char* name;
  Extension which;
};
const ExtensionName kExtensions[] = {
    {"--list", Extension::List},        {"--help", Extension::Help},
    {"--version", Extension::Version},  {"--editor-sjis", Extension::EditorShiftJis},
    {"--no-mouse", Extension::NoMouse},
};

bool IsExtension(const char* arg) {
  for (const ExtensionName& e : kExtensions)
    if (strcmp(arg, e.name) == 0) return true;
  return false;
}

// A word with a dash that the option table did not take and no file answers to: the user
// likely meant an option, and the error says it is none.
bool LooksLikeMissingOption(const char* name) {
  struct stat st;
  return name[0] == '-' && name[1] != '\0' && lstat(name, &st) != 0 && errno == ENOENT;
}

// An option of the table given alone, without its value ("-ep"): written the Unix way, as
// "-ep vim", the value becomes the next argument, which is then taken for a log file.
bool OptionWithoutValue(const char* arg) {
  if (strlen(arg) != 3) return false;
  for (const char* o :
       {"-ep", "-pp", "-rp", "-hs", "-lp", "-as", "-qs", "-bc", "-bf", "-sc", "-st", "-ss", "-sp"})
    if (Prefix(arg, o, 3)) return true;
  return false;
}

// The end of --help and --version: a text that could not be written (a full disk, a closed
// pipe) is no success.
int FinishedOutput() {
  text::FlushOut();
  if (int err = text::OutError()) {
    text::Report("標準出力", err);
    return 1;
  }
  return exit_status::Ok;
}

#ifndef REVUVA_VERSION
#define REVUVA_VERSION "4.78"
#endif

}  // namespace

void ReadExtensionOptions(int argc, char** argv, ExtensionOptions* ext) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (strcmp(arg, "--") == 0) {
      ext->endOfOptions = i;
      return;
    }
    if (strncmp(arg, "--", 2) != 0) continue;
    if (int n = ExtensionValues(arg)) {
      if (i + n >= argc) {
        if (ext->badOption.empty()) {
          ext->badOption = arg;
          ext->badOptionValueMissing = true;
        }
        return;
      }
      if (n == 2) {
        ext->exportFormat = argv[i + 1];
        ext->exportDir = argv[i + 2];
        if (ext->exportFormat != "mbox" && ext->exportFormat != "maildir" && ext->badOption.empty())
          ext->badOption = arg;
      } else {
        ext->resumeFile = argv[i + 1];
      }
      i += n;
      continue;
    }
    bool known = false;
    for (const ExtensionName& e : kExtensions) {
      if (strcmp(arg, e.name) != 0) continue;
      known = true;
      switch (e.which) {
        case Extension::List:
          ext->list = true;
          break;
        case Extension::Help:
          ext->help = true;
          break;
        case Extension::Version:
          ext->version = true;
          break;
        case Extension::EditorShiftJis:
          ext->editorShiftJis = true;
          break;
        case Extension::NoMouse:
          con::setMouse(false);
          break;
      }
    }
    if (!known && ext->unknown.empty()) ext->unknown = arg;
  }
}

std::string VersionLines() {
  return text::Format("revuva %s\nbuild: %s %s, GCC %s\n", REVUVA_VERSION, __DATE__, __TIME__, __VERSION__);
}

std::string UsageText(bool withExtensions, const char* argv0) {
  std::string name = argv0 && *argv0 ? argv0 : "revuva";
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
  std::string s = text::Format(kUsage, text::ForDisplay(name).c_str());
  if (withExtensions) s += kExtensionUsage;
  return s;
}

AttentionNode* SetAttentionString(char* value) {
  AttentionNode* head = nullptr;
  AttentionNode* tail = nullptr;
  char* pos = value;
  for (;;) {
    // Character by character: a lead byte always carries its trail byte with it.
    char* comma = nullptr;
    for (char* p = pos; *p; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (sjis::IsLead(c) && p[1]) {
        ++p;
        continue;
      }
      if (c == ',') {
        comma = p;
        break;
      }
    }
    if (!comma && *pos == '\0') return head;
    if (comma) *comma = '\0';
    AttentionNode* node = nullptr;
    if (mem::Available(sizeof(AttentionNode))) node = new (std::nothrow) AttentionNode;
    if (!node) {
      (g_messagesToStderr ? text::Err : text::Out)("注目文字列領域確保失敗\n");
      FreeAttentionList(head);
      return nullptr;
    }
    node->text = pos;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
    if (!comma) return head;
    pos = comma + 1;
  }
}

void FreeAttentionList(AttentionNode* list) {
  while (list) {
    AttentionNode* next = list->next;
    delete list;
    list = next;
  }
}

void SetDefaults(ReaderContext* rc, int rows, int cols) {
  rc->flags = 0;
  rc->screenRows = rows;
  rc->screenCols = cols;
  rc->menuTop = 2;
  rc->menuLeft = 10;
  rc->currentBoard = nullptr;
  rc->currentArticle = nullptr;
  rc->shutterTime = 300;
  rc->scrollLines = rows - 2;
  rc->startScreen.top = 1;
  rc->startScreen.left = 1;
  rc->startScreen.bottom = rows;
  rc->startScreen.right = cols;
  rc->logFiles.clear();
  rc->editorPath = "vi ";
  rc->pagerPath.clear();
  rc->responsePath = "./";
  rc->userHandle.clear();
  rc->shutterCommand = "\x7f";
  rc->savePath = "./";
}

void ReadEnvironment(ReaderContext* rc) {
  const char* v;
  if ((v = getenv("EDITOR"))) rc->editorPath = v;
  // Where only VISUAL names the user's editor, as some shells' set-ups leave it, that is the
  // editor the user expects, not the default one.
  else if ((v = getenv("VISUAL")) && *v) rc->editorPath = v;
  if ((v = getenv("PAGER"))) rc->pagerPath = v;
  if ((v = getenv("RES_PATH"))) rc->responsePath = v;
  if ((v = getenv("USER_HANDLE"))) rc->userHandle = text::FromLocale(v);
  // Hiding behind the boss key defaults to the user's own shell.
  rc->bossCommand = command::UserShell();
  rc->flags |= FlagBossCommand;
  if ((v = getenv("CRT_SHUTTER"))) rc->shutterCommand = v;
  if ((v = getenv("SHUTTER_TIME"))) {
    int n;
    if (ReadDecimal(v, &n)) rc->shutterTime = n;
  }
  if ((v = getenv("SAVE_PATH"))) rc->savePath = v;
  if ((v = getenv("REVUVA_EDITOR_SJIS")) && *v && strcmp(v, "0") != 0) rc->editorShiftJis = true;
  if ((v = getenv("ATTENTION_STRING"))) {
    std::string sjis = text::FromLocale(v);
    InstallAttention(rc, sjis.data());
  }
  rc->printCommand = "lpr";
  rc->helpTitle = text::Format(" ヘルプ (%s,Ver%s) ", MachineName, VersionText);
  rc->quotePrompt = ">";
}

bool ApplyOption(ReaderContext* rc, const char* arg) {
  const char* value = strlen(arg) >= 3 ? arg + 3 : "";
  int n;
  if (Prefix(arg, "-ep", 3)) rc->editorPath = value;
  else if (Prefix(arg, "-pp", 3)) rc->pagerPath = value;
  else if (Prefix(arg, "-rp", 3)) rc->responsePath = value;
  else if (Prefix(arg, "-hs", 3)) rc->userHandle = text::FromLocale(value);
  else if (Prefix(arg, "-lp", 3)) rc->printCommand = value;
  else if (Prefix(arg, "-v", 2)) rc->flags |= FlagVerbose;
  else if (Prefix(arg, "-as", 3)) {
    std::string sjis = text::FromLocale(value);
    InstallAttention(rc, sjis.data());
  } else if (Prefix(arg, "-qs", 3)) rc->quotePrompt = text::FromLocale(value);
  else if (Prefix(arg, "-bc", 3)) {
    rc->bossCommand = value;
    rc->flags = (rc->flags | FlagBossCommand) & ~FlagBossFile;
  } else if (Prefix(arg, "-bf", 3)) {
    rc->bossCommand = value;
    rc->flags = (rc->flags | FlagBossFile) & ~FlagBossCommand;
  } else if (Prefix(arg, "-sc", 3)) rc->shutterCommand = value;
  else if (Prefix(arg, "-st", 3)) {
    if (ReadDecimal(value, &n) && n > 4) rc->shutterTime = n;
  } else if (Prefix(arg, "-ss", 3)) {
    if (ReadDecimal(value, &n) && n > 0) rc->scrollLines = n;
  } else if (Prefix(arg, "-ns", 3)) rc->flags |= FlagNoNextBoard;
  else if (Prefix(arg, "-sp", 3)) rc->savePath = value;
  else if (Prefix(arg, "-debug", 6)) rc->flags |= FlagDebug;
  else return false;
  return true;
}

void FinishPaths(ReaderContext* rc) {
  // An empty response path would become "/", the root directory: keep the upload files in the
  // current directory instead, as the default does.
  if (rc->responsePath.empty()) rc->responsePath = "./";
  else if (rc->responsePath.back() != '/') rc->responsePath += '/';
}

std::vector<std::string> ExpandArgument(const char* arg) {
  if (!strpbrk(arg, "*?")) return {arg};
  glob_t g{};
  std::vector<std::string> names;
  // Files only, as a DOS wildcard matched them: a directory among the matches is no log (the
  // whole start-up would stop at it), and GLOB_MARK ends its name with '/'.
  if (glob(arg, GLOB_MARK, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      std::string_view name = g.gl_pathv[i];
      if (name.back() != '/') names.emplace_back(name);
    }
  }
  globfree(&g);
  if (names.empty()) names.emplace_back(arg);
  return names;
}

int StartUp(ReaderContext* rc, int argc, char** argv, ExtensionOptions* ext) {
  ReadExtensionOptions(argc, argv, ext);
  if (!ext->unknown.empty()) {
    // A Unix user's guess at an option is not a log file to look for.
    text::ErrLocal(ext->unknown);
    text::Err(" : 不明なオプションです\n\n");
    text::Err(UsageText(true, argv[0]));
    return exit_status::Usage;
  }
  if (ext->version) {
    text::Out(VersionLines());
    return FinishedOutput();
  }
  if (ext->badOption.empty() && !ext->resumeFile.empty() && !ext->exporting()) ext->badOption = "--resume";
  if (ext->badOption.empty() && ext->list && ext->exporting()) ext->badOption = "--list";
  if (!ext->badOption.empty()) {
    // A --resume at the end of the line lacks its file, whether --export was given or not.
    const char* why = ext->badOption == "--list" ? "--export と同時には指定できません"
                      : ext->badOption == "--export"
                          ? "--export mbox|maildir ディレクトリ の形で指定して下さい"
                      : ext->badOptionValueMissing ? "--resume ファイル の形で指定して下さい"
                                                   : "--export と共に指定して下さい";
    text::Err(text::Format("%s : %s\n", text::ForDisplay(ext->badOption).c_str(), why));
    return exit_status::Usage;
  }
  bool quiet = (ext->list || ext->exporting()) && !ext->help;
  g_messagesToStderr = quiet;
  SetAnalysisProgress(!quiet);

  if (!quiet) {
    text::Outf("\n%s ログ・リーダー (for %s), Ver %s\n", HostName, MachineName, VersionText);
    text::Out("revuva: 通信ログをオフラインで読むためのリーダー\n\n");
  }
  bool usage = argc < 2 || ext->help;
  if (usage) text::Out(UsageText(ext->help, argv[0]));

  int rows, cols;
  TerminalSize(&rows, &cols);
  SetDefaults(rc, rows, cols);
  ReadEnvironment(rc);
  if (ext->editorShiftJis) rc->editorShiftJis = true;
  if (usage) return ext->help ? FinishedOutput() : exit_status::Usage;

  if (!ext->list && !ext->exporting()) {
    std::string why;
    text::FlushOut();
    if (!con::startTerminal(&why)) {
      text::Err(why + "\n");
      return exit_status::NoTerminal;
    }
    con::gettextinfo(&rc->startTextInfo);
    rc->screenRows = rc->startTextInfo.screenheight;
    rc->screenCols = rc->startTextInfo.screenwidth;
    rc->scrollLines = rc->screenRows - 2;
    rc->startScreen = SavedArea{1, 1, rc->screenRows, rc->screenCols, 0, {}, {}, {}};
    if (SaveWindow(rc, &rc->startScreen) != 0) return exit_status::NoTerminal;
    rc->startScreenSaved = true;
    // What goes wrong from here is printed on the alternate screen; keep it to show again once
    // the terminal is back on the main screen. Only where stderr is that terminal: a file or
    // another terminal already holds every line, and would get each twice.
    text::KeepErrors(text::ErrorsShareTheTerminal());
    progress::ShowOnScreenWithoutScrollback(true);
  }

  // Each log is analysed with the options named before it.
  std::vector<LogJob> jobs;
  const char* missingOption = nullptr;  // stops the arguments, as a log that cannot be read does
  int missingError = ENOENT;
  std::string missingRemark = " (オプションでもありません)";
  const char* valueless = nullptr;  // the option just before, given without its value
  bool verbose = false;             // a log is analysed with -v in effect
  for (int i = 1; i < argc && !missingOption; ++i) {
    const char* arg = argv[i];
    const bool options = ext->endOfOptions == 0 || i < ext->endOfOptions;
    if (i == ext->endOfOptions) continue;
    if (options && IsExtension(arg)) continue;
    if (int n = options ? ExtensionValues(arg) : 0) {
      i += n;
      continue;
    }
    const char* optionBefore = valueless;
    valueless = nullptr;
    if (options && ApplyOption(rc, arg)) {
      if (OptionWithoutValue(arg)) valueless = arg;
      continue;
    }
    for (std::string& name : ExpandArgument(arg)) {
      if (options && LooksLikeMissingOption(name.c_str())) {
        missingOption = arg;
        break;
      }
      // "-ep vim": no log of that name, or a directory (-rp $HOME/up): the error says how the
      // value is written, as it is the option's value that was meant.
      struct stat st;
      const int looked = optionBefore ? stat(name.c_str(), &st) : 0;
      const int err = errno;
      if (optionBefore && (looked != 0 || S_ISDIR(st.st_mode))) {
        missingOption = arg;
        missingError = looked != 0 ? err : EISDIR;
        missingRemark =
            text::Format(" (値は %s%s のように続けて書きます)", optionBefore, text::FromLocale(arg).c_str());
        break;
      }
      const char* stored = arg;
      if (name != arg) {
        g_expandedNames.push_back(std::move(name));
        stored = g_expandedNames.back().c_str();
      }
      LogJob job{stored, rc->flags, {}};
      verbose = verbose || (rc->flags & FlagVerbose);
      if (rc->flags & FlagAttention)
        for (AttentionNode* n = rc->attentionList; n; n = n->next) job.attention.push_back(n->text);
      jobs.push_back(std::move(job));
    }
  }
  // A listing or an export of no log at all is a command line short of its logs, not an empty
  // success. (The reader itself opens on its board menu, which says there are no boards.)
  if (quiet && jobs.empty() && !missingOption) {
    text::Err(text::Format("%s : ログファイルを指定して下さい\n", ext->list ? "--list" : "--export"));
    return exit_status::Usage;
  }
  // --list keeps standard output for the listing: the detailed analysis of -v goes to stderr.
  if (quiet && verbose) SetAnalysisProgressToStderr();
  std::vector<std::optional<LogStart>> starts;
  if (int code = AnalyseLogs(rc, &rc->logFiles, jobs, !quiet, &starts)) return code;
  if (quiet && verbose) SetAnalysisProgress(false);
  if (missingOption) {
    if (!quiet) {
      text::OutLocal(missingOption);
      text::Out(" : 解析中...\n");
    }
    text::ReportPath(missingOption, missingError, missingRemark);
    return exit_status::CannotOpen;
  }
  WarnOfOddLogs(rc, jobs, starts);

  FinishPaths(rc);
  con::normvideo();
  con::clrscr();
  con::_setcursortype(0);
  return 0;
}
