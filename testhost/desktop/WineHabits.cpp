/*
 * Compares a move's target with the pointer's present position; if that cannot be read, the answer
 * is false.
 */
#include "testhost/desktop/WineHabits.h"

bool IsStandingMove(WPARAM message, const MSLLHOOKSTRUCT& event) {
    POINT cursor;
    return message == WM_MOUSEMOVE && GetCursorPos(&cursor) && cursor.x == event.pt.x &&
           cursor.y == event.pt.y;
}
