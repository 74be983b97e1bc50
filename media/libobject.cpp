/*
 * Turns error codes into text and links nodes into lists through the pointers the nodes themselves
 * carry, so no list operation allocates or frees.
 */
#include "media/libobject.h"

const char* LibObject::GetErrorString() { return "No errors have occured."; }

const char* LookupErrorText(int code, int base, const char* const* table, int count) {
  if (!table || count <= 0) return "";
  if (code == 0) return table[0];
  // With base 600 and two entries, 601 gives entry 1 and 602 wraps round to entry 0.
  int index = (code - base) % count;  // C++ keeps the dividend's sign
  if (index < 0) index = 0;
  return table[index];
}

ListNode::~ListNode() {
  next = nullptr;
  prev = nullptr;
}

void NodeList::PushHead(ListNode* node) {
  // A list's sole node has both links null, so only the comparison with head stops it from being
  // pushed twice.
  if (!node || node->next || node->prev || node == head) return;
  node->prev = nullptr;
  node->next = head;
  if (head) head->prev = node;
  head = node;
  if (!tail) tail = node;
  ++count;
}

void NodeList::Unlink(ListNode* node) {
  if (!node) return;
  if (node->prev)
    node->prev->next = node->next;
  else if (head == node)
    head = node->next;
  else
    return;  // not in this list
  if (node->next)
    node->next->prev = node->prev;
  else
    tail = node->prev;
  node->next = nullptr;
  node->prev = nullptr;
  if (count > 0) --count;
}

void NodeList::Clear() {
  while (head) Unlink(head);
}
