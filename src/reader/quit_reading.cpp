// The end of reading: while the print list holds articles, the print run is offered first
// (print, edit, or end keeping or deleting the list); then " 終了しますか？ ".
#include "reader/quit_reading.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "app/context.h"
#include "output/editor_files.h"
#include "output/print_list.h"
#include "output/upload_file.h"
#include "platform/command.h"
#include "platform/text.h"
#include "reader/board_menu.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

enum PrintChoice { ChoicePrint = 0, ChoiceEdit = 1, ChoiceKeep = 2, ChoiceDelete = 3 };

// Enter takes the line; Esc leaves the print run for the question, keeping the list.
const MenuKey PrintRunKeys[] = {{KeyEnter, nullptr}, {KeyEsc, nullptr}};

const char* const PrintRunTexts[] = {
    " 印刷を実行 ",
    " 印刷内容を編集 ",
    " 終了（印刷ファイルを残す） ",
    " 終了（印刷ファイルを削除する） ",
};

const char* const PrintRunHelpLines[] = {
    "",
    "  ↓、２      　：選択行のダウンスクロール  ",
    "  ↑、８      　：選択行のアップスクロール  ",
    "  Page/Roll Up　：選択行のページアップ",
    "  Page/Roll Down：選択行のページダウン",
    "  ﾘﾀｰﾝ    　　　：選択行の決定",
    "",
    "　Home  　　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "",
};
const HelpText PrintRunHelp = {static_cast<int>(std::size(PrintRunHelpLines)), PrintRunHelpLines};

// The print-run menu: the index of the chosen line, or -1 to go on to the question.
int RunPrintMenu(ReaderContext* rc) {
  MenuLine lines[std::size(PrintRunTexts)];
  for (size_t i = 0; i < std::size(lines); ++i) {
    lines[i].flags = 0;
    lines[i].fg = 15;
    lines[i].bg = 0;
    lines[i].text = PrintRunTexts[i];
    lines[i].keyCount = static_cast<int>(std::size(PrintRunKeys));
    lines[i].keys = PrintRunKeys;
    lines[i].data = reinterpret_cast<void*>(static_cast<intptr_t>(i));
    lines[i].prev = i > 0 ? &lines[i - 1] : nullptr;
    lines[i].next = i + 1 < std::size(lines) ? &lines[i + 1] : nullptr;
  }
  Menu md;
  md.kind = MenuKind::PrintRun;
  md.flags = 0;
  md.lineCount = static_cast<int>(std::size(lines));
  // Centred on the screen, again after every size change.
  auto centre = [](ScreenState* s, Menu* m) {
    m->top = (s->screenRows - 3) / 2;
    m->left = (s->screenCols - 34) / 2;
  };
  centre(rc, &md);
  md.relayout = centre;
  md.height = 4;
  md.width = 34;
  md.startIndex = 0;
  md.titleAttr = 7;
  md.title = " 印刷選択処理メニュー ";
  md.footer = nullptr;
  md.refresh = nullptr;
  md.afterAction = nullptr;
  md.help = &PrintRunHelp;
  md.firstLine = &lines[0];
  int chosen = RunMenu(rc, &md);
  if (chosen < 0 || rc->lastKey == KeyEsc) return -1;
  return chosen;
}

// The print list handed to the print command or the editor, as one word that is never taken for
// an option; with no program set nothing is run. True when the command succeeded.
bool RunOnPrintList(ReaderContext* rc, const std::string& program) {
  return upload::RunCommand(rc, program, program + " " + upload::FileWord(PrintListPath(rc)));
}

// The editor gets the list in the user's character set, as it gets the upload files.
void EditPrintList(ReaderContext* rc) {
  const std::string& editor = rc->editorPath;
  if (!editorfiles::Converting(rc) || upload::IsBlank(editor)) {
    RunOnPrintList(rc, editor);
    return;
  }
  con::clrscr();
  editorfiles::EditConverted(rc, PrintListPath(rc), editor,
                             editor + " " + upload::FileWord(PrintListPath(rc)));
}

void SayOfPrintList(ReaderContext* rc, const char* what) {
  InformPane(rc, text::Format("%s -> %s", what, text::ForDisplay(PrintListPath(rc)).c_str()).c_str());
}

}  // namespace

int QuitReading(ReaderContext* rc) {
  // In the board-move popup Esc and Q only close the popup.
  if (rc->boardMenuDepth > 1) return 1;

  while (rc->flags & FlagPrintList) {
    int chosen = RunPrintMenu(rc);
    if (chosen < 0) break;

    SavedArea screen;
    if (SaveWholeScreen(rc, &screen) != 0) return 1;

    bool done = false;
    switch (chosen) {
      case ChoicePrint:
        if (RunOnPrintList(rc, rc->printCommand)) {
          RestoreWindow(&screen);
          SayOfPrintList(rc, text::Format("%s で印刷しました",
                                          text::ForDisplay(upload::ProgramName(rc->printCommand)).c_str())
                                 .c_str());
          continue;
        }
        break;
      case ChoiceEdit:
        EditPrintList(rc);
        break;
      case ChoiceKeep:
        rc->flags &= ~FlagPrintList;
        RestoreWindow(&screen);
        SayOfPrintList(rc, "印刷ファイルを残しました");
        done = true;
        break;
      case ChoiceDelete:
        // A list that is already gone is as good as deleted.
        unlink(PrintListPath(rc).c_str());
        rc->flags &= ~FlagPrintList;
        RestoreWindow(&screen);
        SayOfPrintList(rc, "印刷ファイルを削除しました");
        done = true;
        break;
      default:
        break;
    }
    if (!done) RestoreWindow(&screen);
    if (done) break;
  }

  return AskYesNo(rc, " 終了しますか？ ", nullptr, nullptr) == 1 ? 1 : 0;
}
