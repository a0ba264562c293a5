// What an X key or button event means to a Mac plug-in: the virtual key code of the key's
// unshifted keysym, and the Cocoa modifier flags of an X modifier state.
#pragma once

#include <Vantorel/Cocoa/NSEvent.h>

#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace X11Keys {

// The Mac key code of the key with this unshifted keysym (lower-case letters, digits, the
// punctuation of a US keyboard, the editing, arrow, function and modifier keys); nullopt for a key
// a Mac keyboard does not have.
std::optional<unsigned short> macKeyCode(KeySym keysym);
// The Cocoa flags of the Shift, Lock, Control, Mod1 (option) and Mod4 (command) bits.
NSEventModifierFlags modifierFlags(unsigned state);
// The flag a modifier key stands for; 0 for any other key.
NSEventModifierFlags modifierOfKey(KeySym keysym);
// Latin-1 bytes (what XLookupString gives) as UTF-8.
std::string latin1ToUTF8(const char* bytes, int length);

} // namespace X11Keys
