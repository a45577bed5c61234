#pragma once
// A place being filled from the players screen: the table and which of its two seats. It
// travels with the choice, so a page turned meanwhile never sends the player elsewhere.
namespace zozi::tournament {

struct Pick {
    int mesa = 0;  // 1 to 15
    int lugar = 0; // 1 first seat, 2 second seat
    int place = 0; // the screen's place 1 to 4 the pick was asked from
    bool valid() const { return mesa >= 1 && (lugar == 1 || lugar == 2); }
};

} // namespace zozi::tournament
