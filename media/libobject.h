// Base of the media library's objects, and the library's intrusive lists.
#pragma once

// Every media object carries an error code: 0 for none, otherwise a code of
// the derived class. Constructors never throw; callers test IsOk or Failed.
class LibObject {
 public:
  LibObject() = default;
  virtual ~LibObject() = default;
  // The base knows no codes: "No errors have occured." whatever the code.
  virtual const char* GetErrorString();
  int IsOk() const { return error == 0 ? 1 : 0; }
  int Failed() const { return error != 0 ? 1 : 0; }

  int error = 0;
};

// Looks a code up in a derived class's error table: code 0 gives entry 0,
// any other code entry (code - base) modulo the table length, the remainder
// keeping the sign of the dividend (a negative index gives entry 0).
const char* LookupErrorText(int code, int base, const char* const* table, int count);

// Intrusive doubly linked node; lists grow at the head.
class ListNode {
 public:
  ListNode() = default;
  virtual ~ListNode();
  ListNode* next = nullptr;  // towards the tail
  ListNode* prev = nullptr;  // towards the head
};

// A {head, tail, count} list of ListNodes (a null head means empty).
struct NodeList {
  ListNode* head = nullptr;
  ListNode* tail = nullptr;
  int count = 0;

  // A node that is already linked somewhere (next or prev set) is left alone.
  void PushHead(ListNode* node);
  void Unlink(ListNode* node);
  // Unlinks every node from the head on; nothing is freed.
  void Clear();
};
