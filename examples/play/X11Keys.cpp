/*
 * Translates X key data into what a Cocoa key event carries: a virtual key code, modifier flags
 * and UTF-8 text. The functions share no mutable state and do not call one another; they are
 * combined by the caller, X11Window::sendKey. It asks for the key code first and drops the key
 * when there is none, then uses the modifier functions to choose between a flags change and an
 * ordinary key event.
 */
#include "X11Keys.h"

#include <X11/keysym.h>

#include <iterator>

namespace X11Keys {
namespace {

struct KeyCode {
    KeySym keysym;
    unsigned short mac;
};

// The positions of a US keyboard's keys on a Mac keyboard.
constexpr KeyCode keyCodes[] = {
    {XK_a, 0x00}, {XK_s, 0x01}, {XK_d, 0x02}, {XK_f, 0x03}, {XK_h, 0x04}, {XK_g, 0x05}, {XK_z, 0x06},
    {XK_x, 0x07}, {XK_c, 0x08}, {XK_v, 0x09}, {XK_b, 0x0B}, {XK_q, 0x0C}, {XK_w, 0x0D}, {XK_e, 0x0E},
    {XK_r, 0x0F}, {XK_y, 0x10}, {XK_t, 0x11}, {XK_1, 0x12}, {XK_2, 0x13}, {XK_3, 0x14}, {XK_4, 0x15},
    {XK_6, 0x16}, {XK_5, 0x17}, {XK_equal, 0x18}, {XK_9, 0x19}, {XK_7, 0x1A}, {XK_minus, 0x1B},
    {XK_8, 0x1C}, {XK_0, 0x1D}, {XK_bracketright, 0x1E}, {XK_o, 0x1F}, {XK_u, 0x20},
    {XK_bracketleft, 0x21}, {XK_i, 0x22}, {XK_p, 0x23}, {XK_Return, 0x24}, {XK_l, 0x25}, {XK_j, 0x26},
    {XK_apostrophe, 0x27}, {XK_k, 0x28}, {XK_semicolon, 0x29}, {XK_backslash, 0x2A}, {XK_comma, 0x2B},
    {XK_slash, 0x2C}, {XK_n, 0x2D}, {XK_m, 0x2E}, {XK_period, 0x2F}, {XK_Tab, 0x30}, {XK_space, 0x31},
    {XK_grave, 0x32}, {XK_BackSpace, 0x33}, {XK_KP_Enter, 0x4C}, {XK_Escape, 0x35},
    {XK_Super_L, 0x37}, {XK_Super_R, 0x36}, {XK_Shift_L, 0x38}, {XK_Caps_Lock, 0x39}, {XK_Alt_L, 0x3A},
    {XK_Control_L, 0x3B}, {XK_Shift_R, 0x3C}, {XK_Alt_R, 0x3D}, {XK_Control_R, 0x3E},
    {XK_F5, 0x60}, {XK_F6, 0x61}, {XK_F7, 0x62}, {XK_F3, 0x63}, {XK_F8, 0x64}, {XK_F9, 0x65},
    {XK_F11, 0x67}, {XK_F10, 0x6D}, {XK_F12, 0x6F}, {XK_Help, 0x72}, {XK_Insert, 0x72}, {XK_Home, 0x73},
    {XK_Prior, 0x74}, {XK_Delete, 0x75}, {XK_F4, 0x76}, {XK_End, 0x77}, {XK_F2, 0x78}, {XK_Next, 0x79},
    {XK_F1, 0x7A}, {XK_Left, 0x7B}, {XK_Right, 0x7C}, {XK_Down, 0x7D}, {XK_Up, 0x7E},
};

} // namespace

std::optional<unsigned short> macKeyCode(KeySym keysym)
{
    // Each keysym stands in the table once, so the order of the rows does not matter. Two keysyms
    // may share a code: Help and Insert both give 0x72.
    for (const KeyCode& key : keyCodes) {
        if (key.keysym == keysym)
            return key.mac;
    }
    // Zero cannot mean "not found", because it is the code of the A key.
    return std::nullopt;
}

NSEventModifierFlags modifierFlags(unsigned state)
{
    // Bits not tested below, such as those of held mouse buttons, are dropped. ShiftMask |
    // ControlMask (1 | 4 = 5) gives NSShiftKeyMask | NSControlKeyMask.
    NSEventModifierFlags flags = 0;
    if (state & ShiftMask)
        flags |= NSShiftKeyMask;
    if (state & LockMask)
        flags |= NSAlphaShiftKeyMask;
    if (state & ControlMask)
        flags |= NSControlKeyMask;
    if (state & Mod1Mask)
        flags |= NSAlternateKeyMask;
    if (state & Mod4Mask)
        flags |= NSCommandKeyMask;
    return flags;
}

NSEventModifierFlags modifierOfKey(KeySym keysym)
{
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return NSShiftKeyMask;
    case XK_Caps_Lock:
        return NSAlphaShiftKeyMask;
    case XK_Control_L:
    case XK_Control_R:
        return NSControlKeyMask;
    case XK_Alt_L:
    case XK_Alt_R:
        return NSAlternateKeyMask;
    case XK_Super_L:
    case XK_Super_R:
        return NSCommandKeyMask;
    default:
        // sendKey relies on this zero to tell ordinary keys from modifier keys.
        return 0;
    }
}

std::string latin1ToUTF8(const char* bytes, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the ASCII test
        // below.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += char(c);
        } else {
            // The shift binds tighter than the OR. For 0xE9, 0xE9 >> 6 is 3, giving 0xC3, and the
            // low six bits 0x29 give 0xA9.
            text += char(0xC0 | c >> 6);
            text += char(0x80 | (c & 0x3F));
        }
    }
    return text;
}

} // namespace X11Keys
