#include "platform/core/bios_keyboard.h"
#include "platform/core/backend.h"

namespace {
// A ring: one slot stays free to tell a full buffer from an empty one.
constexpr unsigned BufferSize = KeyboardCapacity + 1;
uint16_t keys[BufferSize];
unsigned head = 0, tail = 0;  // read at head, write at tail
}  // namespace

void KeyboardPush(uint16_t key) {
    unsigned next = (tail + 1) % BufferSize;
    if (next == head) return;
    keys[tail] = key;
    tail = next;
}

bool KeyboardEmpty() { return head == tail; }

bool KeyboardHasKey() {
    if (head == tail) BackendWait(0);
    return head != tail;
}

uint16_t KeyboardReadKey() {
    while (head == tail) BackendWait(-1);
    uint16_t k = keys[head];
    head = (head + 1) % BufferSize;
    return k;
}

void KeyboardClear() { head = tail = 0; }
