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
