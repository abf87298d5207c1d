// Message table lookup: every text the program shows to a user comes from here, by its
// Spanish number (101-415). The language offset (0 Spanish, 1000 English, 2000 Portuguese)
// is added inside the lookup. Any failure gives "" and reports nothing.
#pragma once

#include <cstdint>
#include <string>

// Text of message `id` in the language of the settings the messages were given (their LENGUAJE,
// read at each call so a change of language takes effect at once). "" when none were given.
std::string GetMsg(int id);

// The LENGUAJE field GetMsg and the added texts read from now on (null: none, GetMsg gives ""
// and the added texts are Spanish). Given by whoever owns the settings when it makes them
// (the program's owner, velta-init), and taken back before they go.
void useMessageLanguage(const int16_t* lenguaje);
// The field given now, or null.
const int16_t* messageLanguage();

// The same lookup with an explicit language offset.
std::string GetMsgIn(int id, int lenguaje);
