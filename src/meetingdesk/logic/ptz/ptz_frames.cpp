// The frame builders of protocols 2-22. Each returns false for an action its
// frame list does not hold: such an action sends nothing.

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "platform/devices/serial_port.h"
#include "logic/ptz/ptz_dispatch.h"
#include "logic/ptz/ptz_move_state.h"

namespace {

using namespace v7::platform;
using Bytes = std::vector<uint8_t>;

// Sums and negative values wrap modulo 256: B(300) is 0x2C and B(-1) is 0xFF.
constexpr uint8_t B(long long value) { return static_cast<uint8_t>(value & 0xFF); }

// speed * num / den without overflow: the speed comes from a file the user may edit.
constexpr long long Scaled(int speed, int num, int den) {
    // The multiplication comes first, in 64 bits, and the division cuts off the rest: 50 on a
    // scale of 7 gives 350 / 100 = 3, where dividing first would give 0.
    return static_cast<long long>(speed) * num / den;
}

// A script under construction.
class Steps {
public:
    // Clears the script the pointer leads to, so a builder makes one Steps per command. The
    // methods return the object for chaining, and the order of the calls is the order in which
    // PtzDispatch runs the steps.
    explicit Steps(PtzScript* out) : m_out(out) { *m_out = PtzScript{}; }
    Steps& Line(int baud, int mode) {
        PtzStep step;
        step.kind = PtzStep::kLine;
        step.baud = baud;
        step.mode = mode;
        m_out->steps.push_back(std::move(step));
        return *this;
    }
    Steps& Wait(int ms) {
        PtzStep step;
        step.kind = PtzStep::kWait;
        step.ms = ms;
        m_out->steps.push_back(std::move(step));
        return *this;
    }
    Steps& Write(Bytes bytes) {
        PtzStep step;
        step.kind = PtzStep::kWrite;
        step.bytes = std::move(bytes);
        m_out->steps.push_back(std::move(step));
        return *this;
    }
    Steps& StopOnWriteError() {
        m_out->stopOnWriteError = true;
        return *this;
    }

private:
    PtzScript* m_out;
};

// The code of an action in a table of (action, code) pairs; -1 when absent.
int CodeOf(int action, std::initializer_list<std::pair<int, int>> table) {
    // 0x00 is a real code in several tables, so callers test for a negative result, not for zero.
    for (const auto& entry : table)
        if (entry.first == action) return entry.second;
    return -1;
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Both ends are included and positions past the end are left out; the total is cut to its low
// byte.
uint8_t Sum(const Bytes& bytes, size_t from, size_t to) {
    unsigned sum = 0;
    for (size_t i = from; i <= to && i < bytes.size(); ++i) sum += bytes[i];
    return B(static_cast<int>(sum));
}

// ---- 2, 3: HN4201 and HN4203, the ninth bit as mark or space parity --------------------------

bool BuildHn(int protocol, int a, int action, PtzScript* out) {
    const int code =
        CodeOf(action, {{101, 0x0B}, {102, 0x08}, {103, 0x0A}, {104, 0x09}, {105, 0x04},
                        {106, 0x05}, {107, 0x03}, {108, 0x02}, {109, 0x01}, {110, 0x00},
                        {201, 0x29}, {202, 0x26}, {203, 0x28}, {204, 0x27}, {205, 0x24},
                        {206, 0x25}, {207, 0x23}, {208, 0x22}, {209, 0x21}, {210, 0x20}});
    Steps steps(out);
    steps.StopOnWriteError();
    if (code >= 0) {
        // Each line change has a 50 ms pause before and after it. The lead byte 0x88 goes out with
        // mark parity, the address and data frames with space parity. The nine waits make the
        // command block the caller for 450 ms.
        steps.Wait(50)
            .Line(kSerialBaud9600, kSerial8M1)
            .Wait(50)
            .Line(kSerialBaud9600, kSerial8M1)
            .Wait(50);
        steps.Write({0x88}).Wait(50).Line(kSerialBaud9600, kSerial8S1).Wait(50);
        steps.Write({B(a), 0x16, 0x80}).Wait(50).Line(kSerialBaud9600, kSerial8M1).Wait(50);
        steps.Write({0x88}).Wait(50).Line(kSerialBaud9600, kSerial8S1).Wait(50);
        steps.Write({B(a), B(code), 0x81});
        return true;
    }
    // Only these two actions differ between the protocols: 111 is 0x19 on protocol 2 and 0x13 on
    // protocol 3. Their sequence has no waits, and its last frame ends in 0x80 where the one above
    // ends in 0x81.
    const int aux = protocol == 2 ? CodeOf(action, {{111, 0x19}, {211, 0x18}})
                                  : CodeOf(action, {{111, 0x13}, {211, 0x0E}});
    if (aux < 0) return false;
    steps.Line(kSerialBaud9600, kSerial8M1).Write({0x88}).Write({B(a), 0x16, 0x80}).Write({0x88});
    steps.Line(kSerialBaud9600, kSerial8S1).Write({B(a), B(aux), 0x80});
    return true;
}

// ---- 4: ALEC6319, an HN wake-up then 4800 bit/s frames --------------------------------------

Bytes AlecFrame(int a, int b2, int b3, int b4) {
    // The address goes out zero-based and the sum covers all five bytes: address 1 with 0x0E and
    // speed 50 gives 02 00 0E 32 32 and the check byte 0x74.
    Bytes frame = {0x02, B(a - 1), B(b2), B(b3), B(b4)};
    frame.push_back(Sum(frame, 0, 4));
    return frame;
}

bool BuildAlec(int a, int action, int s, PtzScript* out) {
    Steps steps(out);
    steps.StopOnWriteError();
    const int code = CodeOf(action, {{101, 0x04},
                                     {102, 0x08},
                                     {103, 0x02},
                                     {104, 0x01},
                                     {105, 0x10},
                                     {106, 0x20},
                                     {107, 0x40},
                                     {108, 0x80},
                                     {109, 0x00},
                                     {110, 0x00}});
    // The actions 101-108 each have one bit of their own. 109 and 110 have the code 0x00 and
    // 201-210 have none, yet all of these end in the same frame with 0x00.
    if (code >= 0 || InRange(action, 201, 210)) {
        steps.Line(kSerialBaud9600, kSerial8M1).Line(kSerialBaud9600, kSerial8M1).Write({0x88});
        steps.Line(kSerialBaud9600, kSerial8S1).Write({B(a), 0x16, 0x80});
        steps.Line(kSerialBaud9600, kSerial8M1).Write({0x88});
        steps.Line(kSerialBaud4800, kSerial8N1).Write(AlecFrame(a, 0x0E, s, s));
        steps.Line(kSerialBaud4800, kSerial8N1)
            .Write(AlecFrame(a, 0x01, code >= 0 ? code : 0x00, 0x00));
        return true;
    }
    // 111 and 211 go without the 0x88 sequence: the speed frame and then 0x00 for 111 or 0x01 for
    // 211, both at 4800 bit/s.
    if (action != 111 && action != 211) return false;
    steps.Line(kSerialBaud4800, kSerial8N1).Write(AlecFrame(a, 0x0E, s, s));
    steps.Write(AlecFrame(a, 0x01, action == 111 ? 0x00 : 0x01, 0x00));
    return true;
}

// ---- 5: PIH-1016 -----------------------------------------------------------------------------

bool BuildPih(int a, int action, PtzScript* out) {
    const int code = CodeOf(action, {{101, 0x00},
                                     {102, 0x01},
                                     {103, 0x02},
                                     {104, 0x03},
                                     {105, 0x09},
                                     {106, 0x08},
                                     {107, 0x04},
                                     {108, 0x05},
                                     {109, 0x07},
                                     {110, 0x06},
                                     {111, 0x0F},
                                     {211, 0x0E}});
    if (code < 0) return false;
    // Addresses 1 to 64 become 0x80 to 0xBF, so the address byte has its top bit set and the code
    // byte, at most 0x0F, has not. The frame has no check byte.
    Steps(out).Line(kSerialBaud2400, kSerial8O1).Write({B(0x7F + a), B(code)});
    return true;
}

// ---- 6: TLAB011 ------------------------------------------------------------------------------

bool BuildTlab(int a, int action, PtzScript* out) {
    const int letter = CodeOf(action, {{101, 'U'},
                                       {102, 'D'},
                                       {103, 'L'},
                                       {104, 'R'},
                                       {105, 'T'},
                                       {106, 'W'},
                                       {107, 'N'},
                                       {108, 'F'},
                                       {109, 'C'},
                                       {110, 'O'},
                                       {111, 'A'},
                                       {211, 'S'}});
    if (letter < 0) return false;
    Steps(out).Line(kSerialBaud9600, kSerial8N1).Write({0xAA, B(a), B(letter), 0x04});
    return true;
}

// ---- 7: TK-C675, no address ------------------------------------------------------------------

bool BuildTk(int action, int s, PtzScript* out) {
    // Any speed from 3 up gives level 3, so 50 and 100 send the same frame.
    const int level = std::clamp(s, 0, 3);
    const int move = CodeOf(action, {{101, 0x03},
                                     {102, 0x04},
                                     {103, 0x01},
                                     {104, 0x00},
                                     {107, 0x09},
                                     {108, 0x0A},
                                     {109, 0x0C},
                                     {110, 0x0D}});
    const int three = CodeOf(action, {{105, 0x06},
                                      {106, 0x07},
                                      {201, 0x05},
                                      {202, 0x05},
                                      {203, 0x02},
                                      {204, 0x02},
                                      {205, 0x08},
                                      {206, 0x08},
                                      {207, 0x0B},
                                      {208, 0x0B},
                                      {209, 0x0E},
                                      {210, 0x0E}});
    Bytes frame;
    // The first byte goes with the length: 0x83 starts the four-byte frames and 0x82 the
    // three-byte ones. Action 101 at speed 50 gives 83 45 03 03.
    if (move >= 0) {
        frame = {0x83, 0x45, B(move), B(level)};
    } else if (action == 111 || action == 211) {
        frame = {0x83, 0x45, 0x1E, B(action == 111 ? 0x00 : 0x01)};
    } else if (three >= 0) {
        frame = {0x82, 0x45, B(three)};
    } else {
        return false;
    }
    Steps(out).Line(kSerialBaud9600, kSerial8E1).Write(std::move(frame));
    return true;
}

// ---- 8: RM110 --------------------------------------------------------------------------------

bool BuildRm(int a, int action, PtzScript* out) {
    // Every case sets both values and the default returns, so -1 never reaches the frame. 107,
    // 108, 207 and 208 have no case and send nothing.
    int c = -1, d = -1;
    switch (action) {
        case 101:
            c = 0x47;
            d = 0x09;
            break;
        case 102:
            c = 0x48;
            d = 0x09;
            break;
        case 103:
            c = 0x45;
            d = 0x09;
            break;
        case 104:
            c = 0x46;
            d = 0x09;
            break;
        case 105:
            c = 0x4D;
            d = 0x09;
            break;
        case 106:
            c = 0x4E;
            d = 0x09;
            break;
        case 109:
            c = 0x49;
            d = 0x09;
            break;
        case 110:
            c = 0x4A;
            d = 0x09;
            break;
        case 111:
            c = 0x5D;
            d = 0x01;
            break;
        case 201:
        case 202:
        case 203:
        case 204:
            c = 0x48;
            d = 0x00;
            break;
        case 205:
        case 206:
        case 209:
        case 210:
            c = 0x4A;
            d = 0x00;
            break;
        case 211:
            c = 0x45;
            d = 0x00;
            break;
        default:
            return false;
    }
    Steps(out)
        .Line(kSerialBaud9600, kSerial8N1)
        .Write({0xF6, B(c), 0x00, B(a), B(d), 0x01, B(c + d + 2)});
    return true;
}

// ---- 9: EIA ----------------------------------------------------------------------------------

bool BuildEia(int a, int action, int s, PtzScript* out) {
    // Clamped before the product, so a large speed cannot overflow: 1 gives 0, 50 gives 32 and 100
    // or more gives 64.
    const int v = std::clamp(s, 1, 100) * 64 / 100;
    Bytes body;  // bytes 3-7
    switch (action) {
        case 101:
            body = {0x00, 0x08, 0x01, B(v), 0x44};
            break;
        case 102:
            body = {0x00, 0x10, 0x01, B(v), 0x44};
            break;
        case 103:
            body = {0x00, 0x04, B(v), 0x01, 0x44};
            break;
        case 104:
            body = {0x00, 0x02, B(v), 0x01, 0x44};
            break;
        case 105:
            body = {0x00, 0x20, 0x01, 0x01, 0x44};
            break;
        case 106:
            body = {0x00, 0x40, 0x01, 0x01, 0x44};
            break;
        case 107:
            body = {0x01, 0x00, 0x01, 0x01, 0x44};
            break;
        case 108:
            body = {0x02, 0x00, 0x01, 0x01, 0x44};
            break;
        case 111:
            body = {0x00, 0x1E, B(v), B(v), 0x44};
            break;
        default:
            if (InRange(action, 201, 208) || action == 211) {
                body = {0x00, 0x00, 0x01, 0x01, 0x44};
            } else if (InRange(action, 301, 317)) {
                body = {0x00, 0x03, B(action - 300), 0xFF, 0xFF};
            } else if (InRange(action, 401, 417)) {
                body = {0x00, 0x07, B(action - 400), 0xFF, 0xFF};
            } else {
                return false;
            }
    }
    Bytes frame = {0xA0, B(a), 0x00};
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(0xFF);
    frame.push_back(0xAF);
    // Makes the sum of bytes 1-7 and this one come to 0 in eight bits; the lead byte and the
    // closing 0xFF 0xAF stay out. Address 1, action 101, speed 50: 01 00 00 08 01 20 44 add up to
    // 0x6E, and the check byte is 0x92.
    frame.push_back(B(-static_cast<int>(Sum(frame, 1, 7))));
    Steps(out).Line(kSerialBaud9600, kSerial8N1).Write(std::move(frame));
    return true;
}

// ---- 10: KRE302 ------------------------------------------------------------------------------

bool BuildKre(int a, int action, PtzScript* out) {
    const int code = CodeOf(action, {{101, 0x00},
                                     {102, 0x01},
                                     {103, 0x02},
                                     {104, 0x03},
                                     {105, 0x09},
                                     {106, 0x08},
                                     {109, 0x04},
                                     {110, 0x05},
                                     {111, 0x0E},
                                     {201, 0xFF},
                                     {202, 0xFF},
                                     {203, 0xFF},
                                     {204, 0xFF},
                                     {205, 0xFF},
                                     {206, 0xFF},
                                     {209, 0xFF},
                                     {210, 0xFF},
                                     {211, 0x0F}});
    // 201-206, 209 and 210 share 0xFF, so the frame does not tell which move it follows. 107, 108,
    // 207 and 208 are absent and give false.
    if (code < 0) return false;
    Steps(out).Line(kSerialBaud9600, kSerial8N1).Write({0xF5, 0xAA, B(a), 0x20, B(code), 0x55});
    return true;
}

// ---- 11: PELCO-P -----------------------------------------------------------------------------

bool BuildPelcoP(int a, int action, int s, PtzScript* out) {
    // The four bytes between address and 0xAF. The speed stands in the last one for 101 and 102
    // and in the third for 103 and 104, unscaled.
    Bytes d;
    switch (action) {
        case 101:
            d = {0x00, 0x08, 0x00, B(s)};
            break;
        case 102:
            d = {0x00, 0x10, 0x00, B(s)};
            break;
        case 103:
            d = {0x00, 0x04, B(s), 0x00};
            break;
        case 104:
            d = {0x00, 0x02, B(s), 0x00};
            break;
        case 105:
            d = {0x00, 0x20, 0x00, 0x00};
            break;
        case 106:
            d = {0x00, 0x40, 0x00, 0x00};
            break;
        case 107:
            d = {0x02, 0x00, 0x00, 0x00};
            break;
        case 108:
            d = {0x01, 0x00, 0x00, 0x00};
            break;
        case 109:
            d = {0x08, 0x00, 0x00, 0x00};
            break;
        case 110:
            d = {0x04, 0x00, 0x00, 0x00};
            break;
        case 111:
            d = {0x20, 0x00, 0x00, 0x00};
            break;
        case 201:
        case 202:
            // Only the direction bit is gone; the speed stays where the matching move has it.
            d = {0x00, 0x00, 0x00, B(s)};
            break;
        case 203:
        case 204:
            d = {0x00, 0x00, B(s), 0x00};
            break;
        default:
            if (InRange(action, 205, 211)) {
                d = {0x00, 0x00, 0x00, 0x00};
            } else if (InRange(action, 301, 316) || InRange(action, 401, 416)) {
                const int n = action < 400 ? action - 300 : action - 400;
                // The number is sent as two decimal digits, one per half-byte: 312 gives n = 12
                // and 1 << 4 | 2 = 0x12, not 0x0C. 0x03 stands for the 300s and 0x07 for the 400s.
                d = {0x00, B(action < 400 ? 0x03 : 0x07), 0x00, B((n / 10) << 4 | (n % 10))};
            } else {
                return false;
            }
    }
    Bytes frame = {0xA0, B(a - 1)};
    frame.insert(frame.end(), d.begin(), d.end());
    frame.push_back(0xAF);
    uint8_t check = 0;
    // The check is an exclusive or of all seven bytes so far, the 0xA0 and 0xAF included, so it
    // must come after both are in place. Address 1, action 101, speed 50: A0 00 00 08 00 32 AF
    // gives 0x35.
    for (uint8_t byte : frame) check ^= byte;
    frame.push_back(check);
    Steps(out).Line(kSerialBaud9600, kSerial8N1).Write(std::move(frame));
    return true;
}

// ---- 12: PELCO-D -----------------------------------------------------------------------------

bool BuildPelcoD(PtzMoveState& state, int a, int action, int s, PtzScript* out) {
    Bytes c;  // c1 c2 d1 d2
    switch (action) {
        case 101:
            c = {0x00, 0x08, 0x00, B(s)};
            break;
        case 102:
            c = {0x00, 0x10, 0x00, B(s)};
            break;
        case 103:
            c = {0x00, 0x04, B(s), 0x00};
            break;
        case 104:
            c = {0x00, 0x02, B(s), 0x00};
            break;
        case 105:
            c = {0x00, 0x40, 0x00, 0x00};
            break;
        case 106:
            c = {0x00, 0x20, 0x00, 0x00};
            break;
        case 108:
            c = {0x00, 0x80, 0x00, 0x00};
            break;
        case 107:
        case 109:
        case 110:
            c = {0x01, 0x00, 0x00, 0x00};
            break;
        case 111:
            // Action 111 alternates: a build with m_nValid 0 sends zeros and sets it, the next
            // sends 0x23 and clears it. The mark changes while the script is built, before
            // anything is sent, so a build that is never sent still turns it over.
            if (state.m_nValid != 0) {
                c = {0x00, 0x23, 0x00, 0x00};
                state.m_nValid = 0;
            } else {
                c = {0x00, 0x00, 0x00, 0x00};
                state.m_nValid = 1;
            }
            break;
        case 301:
            // The formula for 302-316 starts at 1, so 301 has a case of its own with 0x10. That
            // gives sixteen different numbers, 1 to 15 for 302-316 and 16 for 301; the same holds
            // for 401-416.
            c = {0x00, 0x03, 0x00, 0x10};
            break;
        case 401:
            c = {0x00, 0x07, 0x00, 0x10};
            break;
        default:
            if (InRange(action, 201, 210)) {
                c = {0x00, 0x00, 0x00, 0x00};
            } else if (InRange(action, 302, 316)) {
                c = {0x00, 0x03, 0x00, B(action - 301)};
            } else if (InRange(action, 402, 416)) {
                c = {0x00, 0x07, 0x00, B(action - 401)};
            } else {
                return false;
            }
    }
    Bytes frame = {0xFF, B(a)};
    frame.insert(frame.end(), c.begin(), c.end());
    // Covers the address and the four command bytes, not the leading 0xFF: address 1, action 101,
    // speed 50 is 01 00 08 00 32, which adds up to 0x3B.
    frame.push_back(Sum(frame, 1, 5));
    Steps(out).Line(kSerialBaud2400, kSerial8N1).Write(std::move(frame));
    return true;
}

// ---- 13: SONY (VISCA) ------------------------------------------------------------------------

bool BuildVisca(int a, int action, int s, PtzScript* out) {
    const int x = 0x80 + a;
    // For speeds up to 100, v runs from 0 to 20 and z from 0 to 7, so z fits the low half-byte it
    // is added to: speed 50 gives v = 10, z = 3 and the byte 0x23 for action 105.
    const long long v = Scaled(s, 20, 100);
    const long long z = Scaled(s, 7, 100);
    Bytes command;
    switch (action) {
        case 101:
            command = {B(x), 0x01, 0x06, 0x01, 0x00, B(v), 0x03, 0x01};
            break;
        case 102:
            command = {B(x), 0x01, 0x06, 0x01, 0x00, B(v), 0x03, 0x02};
            break;
        case 103:
            command = {B(x), 0x01, 0x06, 0x01, B(v), 0x00, 0x02, 0x03};
            break;
        case 104:
            command = {B(x), 0x01, 0x06, 0x01, B(v), 0x00, 0x01, 0x03};
            break;
        case 105:
            command = {B(x), 0x01, 0x04, 0x07, B(0x20 + z)};
            break;
        case 106:
            command = {B(x), 0x01, 0x04, 0x07, B(0x30 + z)};
            break;
        case 107:
            command = {B(x), 0x01, 0x04, 0x08, B(0x20 + z)};
            break;
        case 108:
            command = {B(x), 0x01, 0x04, 0x08, B(0x30 + z)};
            break;
        case 201:
        case 202:
        case 203:
        case 204:
            command = {B(x), 0x01, 0x06, 0x01, 0x00, 0x00, 0x03, 0x03};
            break;
        case 205:
        case 206:
            command = {B(x), 0x01, 0x04, 0x07, 0x00};
            break;
        case 207:
        case 208:
            command = {B(x), 0x01, 0x04, 0x08, 0x00};
            break;
        default:
            if (InRange(action, 301, 399) || InRange(action, 401, 499)) {
                // Numbers count from 0 and stop at 5: 301 gives 0, 306 gives 5, and every later
                // one up to 399 gives 5 as well. The 400s work the same way.
                const int n = action < 400 ? action - 301 : action - 401;
                command = {
                    B(x), 0x01, 0x04, 0x3F, B(action < 400 ? 0x01 : 0x02), B(std::min(n, 5))};
            } else {
                return false;
            }
    }
    // 0xFF ends the command and must come before the padding. The longest bodies have eight bytes,
    // so the resize to 9 never cuts; a five-byte one gets three zeros after its 0xFF.
    command.push_back(0xFF);
    command.resize(9, 0x00);
    // The same frame is sent twice, hence the copies instead of a move.
    Steps(out).StopOnWriteError().Line(kSerialBaud9600, kSerial8N1).Write(command).Write(command);
    return true;
}

// ---- 14, 15: YAAN-BOARD and YAAN-BALL --------------------------------------------------------

Bytes YaanFrame(int a, long long k, long long d1, long long d2) {
    // The sum takes in the lead byte 0x02: address 1 with 0x01 0x04 0x00 gives 02 01 01 04 00 and
    // the check byte 0x08.
    Bytes frame = {0x02, B(a), B(k), B(d1), B(d2)};
    frame.push_back(Sum(frame, 0, 4));
    return frame;
}

Bytes YaanShortFrame(int a, int k, int d) {
    Bytes frame = {0x02, B(a), B(k), B(d)};
    frame.push_back(Sum(frame, 0, 3));
    return frame;
}

// The first three values go to one YaanFrame and the last three to the next; the braces below fill
// them in this order.
struct YaanPair {
    long long k1, d11, d12, k2, d21, d22;
};

bool BuildYaan(int protocol, int a, int action, int s, PtzScript* out) {
    // Stretches 0-100 to a whole byte: 50 gives 127 and 100 gives 255.
    const long long y = Scaled(s, 255, 100);
    Steps steps(out);
    steps.Line(kSerialBaud4800, kSerial8N1);
    if (protocol == 14) {
        YaanPair pair{};
        switch (action) {
            case 101:
                pair = {0x01, 0x04, 0x00, 0x0E, 0x00, y};
                break;
            case 102:
                pair = {0x01, 0x08, 0x00, 0x0E, 0x00, y};
                break;
            case 103:
                pair = {0x01, 0x02, 0x00, 0x0E, y, 0x00};
                break;
            case 104:
                pair = {0x01, 0x01, 0x00, 0x0E, y, 0x00};
                break;
            case 105:
                pair = {0x01, 0x20, 0x00, 0x0E, y, y};
                break;
            case 106:
                pair = {0x01, 0x10, 0x00, 0x0E, y, y};
                break;
            case 107:
                pair = {0x01, 0x40, 0x00, 0x0E, y, y};
                break;
            case 108:
                pair = {0x01, 0x80, 0x00, 0x0E, y, y};
                break;
            case 111:
                pair = {0x0F, 0x30, 0x00, 0x0E, y, 0x00};
                break;
            default:
                if (InRange(action, 201, 208) || action == 211) {
                    pair = {0x01, 0x00, 0x00, 0x0E, 0x00, 0x00};
                } else if (InRange(action, 301, 317)) {
                    steps.Write(YaanFrame(a, 0x05, action - 300, 0x00));
                    return true;
                } else if (InRange(action, 401, 417)) {
                    steps.Write(YaanFrame(a, 0x02, action - 400, 0x00));
                    return true;
                } else {
                    return false;
                }
        }
        // Protocol 14 sends both frames in a single write of 12 bytes. Address 1, action 101,
        // speed 50 (y = 127) gives 02 01 01 04 00 08 and 02 01 0E 00 7F 90.
        Bytes both = YaanFrame(a, pair.k1, pair.d11, pair.d12);
        const Bytes second = YaanFrame(a, pair.k2, pair.d21, pair.d22);
        both.insert(both.end(), second.begin(), second.end());
        steps.Write(std::move(both));
        return true;
    }
    // Protocol 15 sends each frame as a write of its own, and 105-108 go without the frame that
    // carries y.
    switch (action) {
        case 101:
            steps.Write(YaanFrame(a, 0x01, 0x04, 0x00)).Write(YaanFrame(a, 0x0E, 0x00, y));
            return true;
        case 102:
            steps.Write(YaanFrame(a, 0x01, 0x08, 0x00)).Write(YaanFrame(a, 0x0E, 0x00, y));
            return true;
        case 103:
            steps.Write(YaanFrame(a, 0x01, 0x02, 0x00)).Write(YaanFrame(a, 0x0E, y, 0x00));
            return true;
        case 104:
            steps.Write(YaanFrame(a, 0x01, 0x01, 0x00)).Write(YaanFrame(a, 0x0E, y, 0x00));
            return true;
        case 105:
            steps.Write(YaanFrame(a, 0x01, 0x20, 0x00));
            return true;
        case 106:
            steps.Write(YaanFrame(a, 0x01, 0x10, 0x00));
            return true;
        case 107:
            steps.Write(YaanFrame(a, 0x01, 0x40, 0x00));
            return true;
        case 108:
            steps.Write(YaanFrame(a, 0x01, 0x80, 0x00));
            return true;
        case 111:
            steps.Write(YaanFrame(a, 0x0F, 0x03, 0x00)).Write(YaanFrame(a, 0x0F, 0x01, y));
            return true;
        default:
            break;
    }
    // 201-204 send a second frame with zeros after 0x0E, the counterpart of the speed frame of
    // 101-104; 205-208 and 211 send only the first.
    if (InRange(action, 201, 204)) {
        steps.Write(YaanFrame(a, 0x01, 0x00, 0x00)).Write(YaanFrame(a, 0x0E, 0x00, 0x00));
    } else if (InRange(action, 205, 208) || action == 211) {
        steps.Write(YaanFrame(a, 0x01, 0x00, 0x00));
    } else if (InRange(action, 301, 317)) {
        steps.Write(YaanShortFrame(a, 0x05, action - 300));
    } else if (InRange(action, 401, 417)) {
        // The 400s take two short frames with the same number: 403 at address 1 sends 02 01 02 03
        // 08 and 02 01 0B 03 11.
        steps.Write(YaanShortFrame(a, 0x02, action - 400))
            .Write(YaanShortFrame(a, 0x0B, action - 400));
    } else {
        return false;
    }
    return true;
}

// ---- 16: HC2030 ------------------------------------------------------------------------------

bool BuildHc(int a, int action, PtzScript* out) {
    int c = CodeOf(action, {{101, 0x01},
                            {102, 0x02},
                            {103, 0x04},
                            {104, 0x08},
                            {105, 0x10},
                            {106, 0x0F},
                            {107, 0x0E},
                            {108, 0x0D},
                            {109, 0x02},
                            {110, 0x02},
                            {111, 0x11},
                            {211, 0x12}});
    if (c < 0 && InRange(action, 201, 204)) c = 0x03;
    if (c < 0 && InRange(action, 205, 210)) c = 0x07;
    if (c < 0) return false;
    // The last byte is address plus code, which equals the sum of bytes 1-5 as the three after the
    // code are zero; 0xF2 stays out. Address 1, action 111 gives 0x12.
    Steps(out)
        .Line(kSerialBaud9600, kSerial8N1)
        .Write({0xF2, B(a), B(c), 0x00, 0x00, 0x00, B(a + c)});
    return true;
}

// ---- 17: VICON -------------------------------------------------------------------------------

bool BuildVicon(int a, int action, PtzScript* out) {
    Bytes b;  // b2 b3 b4
    switch (action) {
        case 101:
            b = {0x10, 0x00, 0x0A};
            break;
        case 102:
            b = {0x08, 0x00, 0x0A};
            break;
        case 103:
            b = {0x20, 0x00, 0x0A};
            break;
        case 104:
            b = {0x40, 0x00, 0x0A};
            break;
        case 105:
            b = {0x00, 0x20, 0x0A};
            break;
        case 106:
            b = {0x00, 0x40, 0x0A};
            break;
        case 107:
            b = {0x00, 0x10, 0x0A};
            break;
        case 108:
            b = {0x00, 0x08, 0x0A};
            break;
        case 109:
            b = {0x00, 0x04, 0x0A};
            break;
        case 110:
            b = {0x00, 0x02, 0x0A};
            break;
        case 111:
            b = {0x04, 0x00, 0x00};
            break;
        default:
            if (!InRange(action, 201, 211)) return false;
            b = {0x00, 0x00, 0x0A};
    }
    // The address is split over two bytes, sixteens in the first and the rest in the second:
    // address 18 gives 0x81 0x12, and 64 gives 0x84 0x10. No check byte follows, only a closing
    // 0x00.
    Bytes frame = {B(0x80 + a / 16), B(0x10 + a % 16)};
    frame.insert(frame.end(), b.begin(), b.end());
    frame.push_back(0x00);
    Steps(out).Line(kSerialBaud2400, kSerial8N1).Write(std::move(frame));
    return true;
}

// ---- 18: WV-CSR, a text frame ----------------------------------------------------------------

bool BuildWv(int a, int action, int s, PtzScript* out) {
    // One digit for the tens of the speed, held at 7: 50 gives '5', 70 and above give '7', below
    // 10 gives '0'. PtzBuildScript has raised negative speeds to 0, so the digit cannot fall below
    // '0'.
    const char dial = s / 10 < 8 ? static_cast<char>('0' + s / 10) : '7';
    char x = 0, c = 0;
    const char* y = nullptr;
    char d[3] = {dial, dial, 0};
    if (InRange(action, 101, 104)) {
        x = 'F';
        y = "36";
        // The action picks a character of the literal: 101 is 'A', 102 'E', 103 '8' and 104 'C'.
        // The range test keeps the index within 0-3.
        c = "AE8C"[action - 101];
    } else if (InRange(action, 105, 108)) {
        x = '7';
        y = "22";
        c = "8CAE"[action - 105];
    } else if (InRange(action, 201, 208)) {
        x = action <= 204 ? 'F' : '7';
        y = action <= 204 ? "36" : "22";
        c = '4';
        d[0] = d[1] = '5';
    } else {
        return false;
    }
    char text[32];
    // The remainder keeps the address at two digits. Address 1, action 101, speed 50 gives
    // AD01;GCF:202136A:2022550, which is 24 characters and fits the buffer with its NUL.
    std::snprintf(text, sizeof text, "AD%02d;GC%c:2021%s%c:2022%s0", a % 100, x, y, c, d);
    Bytes frame = {0x02};
    for (const char* p = text; *p != '\0'; ++p) frame.push_back(B(*p));
    frame.push_back(0x03);
    Steps(out).Line(kSerialBaud9600, kSerial8N1).Write(std::move(frame));
    return true;
}

// ---- 19: PWT ---------------------------------------------------------------------------------

bool BuildPwt(int a, int action, int s, PtzScript* out) {
    Steps steps(out);
    steps.Line(kSerialBaud9600, kSerial8N1);
    // Seven bytes, the last being the sum of the first six cut to seven bits. Address 1, action
    // 101, speed 50 has n = 119: FA 01 00 01 77 00 and 73.
    const auto frame = [&](int c, long long n) {
        Bytes bytes = {0xFA, B(c), 0x00, B(a), B(n), 0x00};
        bytes.push_back(B(Sum(bytes, 0, 5) & 0x7F));
        return bytes;
    };
    // Indexed by action - 101 and action - 201, so the ten entries must match those ranges; the
    // values jump from 0x04 to 0x09.
    static const int kCodes[] = {0x01, 0x02, 0x03, 0x04, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    if (InRange(action, 101, 110)) {
        steps.Write(frame(kCodes[action - 101], Scaled(s, 239, 100)));
    } else if (InRange(action, 201, 210)) {
        // The code of the move itself with 0 in the speed's place, so 203 repeats the code of 103.
        steps.Write(frame(kCodes[action - 201], 0x00));
    } else if (action == 111) {
        // These two frames have a lead byte of their own and do not go through the lambda, so they
        // end in 0x00 and not in a sum.
        steps.Write({0x81, B(a), 0x04, 0x00, 0x00, 0x00, 0x00});
    } else if (action == 211) {
        steps.Write({0x81, B(a), 0x00, 0x00, 0x0A, 0x00, 0x00});
    } else if (InRange(action, 301, 317)) {
        steps.Write(frame(0x75, action - 301));
    } else if (InRange(action, 401, 417)) {
        steps.Write(frame(0x76, action - 401));
    } else {
        return false;
    }
    return true;
}

// ---- 20, 22: TAC_PTZ and TAC_2.0, text frames with a hex checksum ----------------------------

// Bytes 3-8 of a frame; a character stands for itself.
struct TacBody {
    int b[6];
};

Bytes TacFrame(PtzMoveState& state, const TacBody& body) {
    // Builds in the state's buffer, which keeps the last frame, and returns a copy, so the steps
    // already recorded do not change when the next frame overwrites it. The buffer must hold at
    // least 11 bytes.
    uint8_t* f = state.m_tacFrame;
    f[0] = '*';
    f[1] = '0';
    f[2] = '0';
    for (int i = 0; i < 6; ++i) f[3 + i] = B(body.b[i]);
    // The sum covers the nine bytes from '*' on and is sent as two hex characters: "*00750900"
    // adds up to 447, which leaves 0xBF, so the frame ends in "BF".
    const uint8_t sum = Sum(Bytes(f, f + 9), 0, 8);
    static const char kHex[] = "0123456789ABCDEF";
    f[9] = static_cast<uint8_t>(kHex[sum >> 4]);
    f[10] = static_cast<uint8_t>(kHex[sum & 15]);
    return Bytes(f, f + 11);
}

TacBody TacText(const char* six) {
    TacBody body{};
    // six must point to at least six characters; a closing NUL is not looked for.
    for (int i = 0; i < 6; ++i) body.b[i] = static_cast<unsigned char>(six[i]);
    return body;
}

bool BuildTac(PtzMoveState& state, int protocol, int action, int s, PtzScript* out) {
    const int w = B(Scaled(s, 239, 100));
    Steps steps(out);
    steps.Line(kSerialBaud9600, kSerial8N1);
    const auto write = [&](const TacBody& body) { steps.Write(TacFrame(state, body)); };
    const TacBody stop = TacText("750900");
    if (InRange(action, 101, 104)) {
        const int c = action - 100;
        // Protocol 22 repeats w for 103 and 104 where protocol 20, and 101 and 102 on both, have
        // '0' characters.
        if (protocol == 22 && action >= 103) {
            write({{'6', c, w, 0x00, w, 0x00}});
        } else {
            write({{'6', c, w, 0x00, '0', '0'}});
        }
        write({{'6', 0x00, '0', '0', '0', '0'}});
    } else if (action == 105 || action == 106 || action == 109 || action == 110) {
        write(TacText(action == 105 || action == 109 ? "750100" : "750300"));
        // For 105 and 106 the stop frame follows after 650 ms, during which the caller is blocked;
        // for 109 and 110 it follows at once. The command thus ends the move itself.
        if (action == 105 || action == 106) steps.Wait(650);
        write(stop);
    } else if (action == 107 || action == 108) {
        for (const char* six : {"750B00", "750900", action == 107 ? "750600" : "750500",
                                action == 107 ? "750600" : "750500", "750900"})
            write(TacText(six));
    } else if (action == 111) {
        write(TacText("753B00"));
        write(stop);
    } else if (InRange(action, 201, 211)) {
        write(stop);
    } else if (InRange(action, 301, 399) || InRange(action, 401, 499)) {
        const int n = action < 400 ? action - 301 : action - 401;
        // The number is counted from 0 and sent times four: 303 gives n = 2 and the byte 8.
        write({{'6', action < 400 ? 0x11 : 0x10, B(4 * n), '0', '0', '0'}});
    } else {
        return false;
    }
    return true;
}

// ---- 21: NES2000M ----------------------------------------------------------------------------

bool BuildNes(int a, int action, PtzScript* out) {
    int code = CodeOf(action, {{101, 0x01},
                               {102, 0x02},
                               {103, 0x03},
                               {104, 0x04},
                               {105, 0x07},
                               {106, 0x06},
                               {109, 0x0B},
                               {110, 0x0A}});
    // 201-210 share 0x00. 107, 108, 111 and 211 remain without a code and send nothing.
    if (code < 0 && InRange(action, 201, 210)) code = 0x00;
    if (code < 0) return false;
    Steps(out).Line(kSerialBaud9600, kSerial8N1).Write({0x7C, B(a), B(code)});
    return true;
}

}  // namespace

bool PtzBuildScript(PtzMoveState& state, int address, int action, int protocol, int speed,
                    PtzScript* out) {
    if (out == nullptr) return false;
    const int a = address;
    const int s = std::max(speed, 0);
    // Builders fill this local script, so *out is untouched when one returns false after adding
    // steps.
    PtzScript script;
    bool built = false;
    // Protocols 2 and 3, 14 and 15, and 20 and 22 share a builder and hand it their number to tell
    // them apart. Protocol 7 and the TAC pair take no address, so the bus address has no effect
    // there.
    switch (protocol) {
        case 2:
        case 3:
            built = BuildHn(protocol, a, action, &script);
            break;
        case 4:
            built = BuildAlec(a, action, s, &script);
            break;
        case 5:
            built = BuildPih(a, action, &script);
            break;
        case 6:
            built = BuildTlab(a, action, &script);
            break;
        case 7:
            built = BuildTk(action, s, &script);
            break;
        case 8:
            built = BuildRm(a, action, &script);
            break;
        case 9:
            built = BuildEia(a, action, s, &script);
            break;
        case 10:
            built = BuildKre(a, action, &script);
            break;
        case 11:
            built = BuildPelcoP(a, action, s, &script);
            break;
        case 12:
            built = BuildPelcoD(state, a, action, s, &script);
            break;
        case 13:
            built = BuildVisca(a, action, s, &script);
            break;
        case 14:
        case 15:
            built = BuildYaan(protocol, a, action, s, &script);
            break;
        case 16:
            built = BuildHc(a, action, &script);
            break;
        case 17:
            built = BuildVicon(a, action, &script);
            break;
        case 18:
            built = BuildWv(a, action, s, &script);
            break;
        case 19:
            built = BuildPwt(a, action, s, &script);
            break;
        case 20:
        case 22:
            built = BuildTac(state, protocol, action, s, &script);
            break;
        case 21:
            built = BuildNes(a, action, &script);
            break;
        default:
            break;
    }
    if (!built) return false;
    *out = std::move(script);
    return true;
}
