/*
 * Appends a copy of the text through tail; docalloc's zeroed node supplies the ending null.
 */
#include "lib/strlist.h"

#include <cstdlib>

#include "lib/alloc.h"

void listadd(strlist& list, const char* text) {
  strnode* n = static_cast<strnode*>(docalloc(1, sizeof(strnode)));
  n->text = dodup(text);
  if (!list.head)
    list.head = n;
  else
    list.tail->next = n;
  list.tail = n;
}
