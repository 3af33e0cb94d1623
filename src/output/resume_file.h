// The resume file: writing the reading state (X) and reading it back at the next start.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Board;
struct ReaderContext;
// The screen X was pressed on: the viewer and the tree record the board open (the viewer its
// article too), the board menu records neither.
enum class ResumeFrom { BoardMenu, ThreadTree, Viewer };
int WriteResumeFile(ReaderContext* rc, ResumeFrom from);  // 0 written (FlagResume set), 1 declined, 2 failed
int ApplyResumeFile(ReaderContext* rc);                   // 0 go on; nonzero: the program ends
// The resume file's name in the current directory, in the locale's character set.
const char* ResumeFileName();

// The flag words of a resume file read as the start-up reads them, the file left as it is (for
// an export): each block of a board that is there, with its lines in order.
struct ResumeState {
  struct Block {
    const Board* board = nullptr;
    std::vector<std::pair<int32_t, uint16_t>> lines;  // number, flag word
  };
  std::vector<Block> blocks;
};
// False with *why set (the file's name and what is wrong with it) when the file cannot be read,
// or when the start-up would stop at one of its lines: then nothing of it is to be applied.
bool ReadResumeState(const char* path, Board* firstBoard, ResumeState* state, std::string* why);
// The bits of `keep` that the state gives b's articles, put on them as the start-up puts them:
// a block's k-th line of a number goes to the board's k-th article of that number.
void ApplyResumeState(Board* b, const ResumeState& state, uint16_t keep);
