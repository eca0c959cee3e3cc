// An ordered list of owned strings, appended at the tail.
#pragma once

struct strnode {
  char* text;
  strnode* next;
};

struct strlist {
  strnode* head = nullptr;
  strnode* tail = nullptr;
};

void listadd(strlist& list, const char* text);
// Releases every node and its text. The tool no longer calls it (the
// dependencies of a source are a vector of the scanner's paths); it is
// kept for the tests, which empty the include path between cases.
void listclear(strlist& list);
