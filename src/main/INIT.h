#pragma once
struct ReaderContext;
struct AttentionNode;

// Options that only this build has (they begin with "--").
struct ExtensionOptions {
  bool list = false;  // --list: analyse, print the listing, no full-screen interface
  bool help = false;  // --help
};

int Init(ReaderContext* rc, int argc, char** argv, ExtensionOptions* ext);
AttentionNode* SetAttentionString(char* value);
void FreeAttentionList(AttentionNode* list);
