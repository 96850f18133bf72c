// The camera protocols on a pseudo-terminal: the frames each action sends
// with the line they go out on and the waits between them, the automatic
// stop of a running move, the settings that send nothing, the open and write
// errors, and the same bytes in socat's hex dump of the line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/serial_port.h"
#include "logic/ptz/ptz_camera_settings.h"
#include "logic/ptz/ptz_config_store.h"
#include "logic/ptz/ptz_control.h"
#include "logic/ptz/ptz_dispatch.h"
#include "logic/ptz/ptz_move_state.h"
#include "serial_pty.h"
#include "test_temp.h"

namespace {

using v7test::HexText;
using v7test::PtyCamera;

// Port and serial number are zero-based here and one higher on the line: port 0 is serial port 1,
// and serialNumber 2 is address 3. Fields not set here keep what the PtzCameraSettings constructor
// gives them.
PtzCameraSettings Camera(int type, int serialNumber, int speed, int port = 0) {
    PtzCameraSettings settings;
    settings.Type = type;
    settings.Port = port;
    settings.SerialNumber = serialNumber;
    settings.Speed = speed;
    return settings;
}

// Type indexes by name.
enum Type {
    // The values must follow the order of the Type numbers in stored records, 0 to 20. An entry
    // added in the middle would shift every later one and point the tables at the wrong protocols.
    kHN4201 = 0,
    kHN4203,
    kALEC6319,
    kPIH1016,
    kTLAB011,
    kTKC675,
    kRM110,
    kEIA,
    kKRE302,
    kPELCOP,
    kPELCOD,
    kSONY,
    kYAANBOARD,
    kYAANBALL,
    kHC2030,
    kVICON,
    kWVCSR,
    kPWT,
    kTACPTZ,
    kNES2000M,
    kTAC20,
};

// The HN sequence of a move or stop code at an address, as it goes out.
std::vector<std::string> HnSequence(const std::string& address, const std::string& code) {
    // Four writes with nine waits around them: three before the first write and two before each of
    // the others. The 88 bytes go out with mark parity and the address frames with space parity,
    // so the line settings change between writes. The address is given as two hex digits, "03" for
    // serial number 2.
    return {"wait 50",
            "wait 50",
            "wait 50",
            "9600 8M1 88",
            "wait 50",
            "wait 50",
            "9600 8S1 " + address + " 16 80",
            "wait 50",
            "wait 50",
            "9600 8M1 88",
            "wait 50",
            "wait 50",
            "9600 8S1 " + address + " " + code + " 81"};
}

// For protocols whose frames are readable ASCII: the text is turned into the hex form in which the
// events are recorded.
std::string Text(const std::string& line, const std::string& text) {
    return line + " " + HexText(text);
}

// One row of a frame table. The events must match in number, order and line settings, so a missing
// wait or an extra frame fails the row.
struct FrameCase {
    const char* name;
    PtzCameraSettings camera;
    int action;
    std::vector<std::string> events;  // "<line> <hex>" per write, "wait <ms>" per wait
};

// Runs actions through PtzMoveState, the layer that remembers running moves, and compares what
// reaches the pseudo-terminal. Tests about one frame use the overload with a fresh state; tests
// about a sequence pass in their own.
class PtzProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_camera.Ok()); }
    // One action with a freshly cleared state; the line's events.
    std::vector<std::string> Send(const PtzCameraSettings& camera, int action,
                                  int* result = nullptr) {
        // With a cleared state no move is running, so nothing but the frames of the requested
        // action can appear.
        PtzMoveState state;
        state.Clear();
        return Send(state, camera, action, result);
    }
    std::vector<std::string> Send(PtzMoveState& state, const PtzCameraSettings& camera, int action,
                                  int* result = nullptr) {
        // Drops the events of an earlier call, so the returned list covers this action alone even
        // when the same state is used again.
        m_camera.Clear();
        // Returns 0 when the action was sent, kPtzNotSent when there was nothing to send, and a
        // negative error number when the port could not be opened.
        const int sent = state.Apply(action, camera);
        if (result != nullptr) *result = sent;
        EXPECT_TRUE(m_camera.Drain().empty()) << "bytes no write accounts for";
        return m_camera.events;
    }
    void RunTable(const std::vector<FrameCase>& cases) {
        for (const FrameCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " action " + std::to_string(c.action));
            // Starts at a value that is not a success, so a result that was never filled in cannot
            // pass the check for 0.
            int result = -99;
            EXPECT_EQ(Send(c.camera, c.action, &result), c.events);
            EXPECT_EQ(result, 0);
            // The port is opened once per action, even where the frames need several line
            // settings, such as the change from 9600 to 4800 baud in the ALEC6319 rows.
            EXPECT_EQ(m_camera.opens, 1);
        }
    }
    // Takes the place of serial port 1, which the settings from Camera() use unless another port
    // is given.
    PtyCamera m_camera{1};
};

// ---- The frames ------------------------------------------------------------------------------

TEST_F(PtzProtocolTest, GoldenFrames) {
    // The expected sequence for serial number 2, sent as address 03, with 0B as the code for tilt
    // up.
    const std::vector<std::string> hn = HnSequence("03", "0B");
    // Two of the checksums, worked out. PELCO-P takes the XOR of the bytes before it: A0 ^ 04 ^ 14
    // ^ AF = 1F, with address 1 sent as 00 and speed 20 as 14. TAC_PTZ appends the low byte of the
    // sum of its characters as two hex digits: the characters of *00750300 add up to 1B9, so the
    // text ends in B9.
    RunTable({
        {"PELCO-D, address 1, tilt up, speed 50",
         Camera(kPELCOD, 0, 50),
         101,
         {"2400 8N1 FF 01 00 08 00 32 3B"}},
        {"PELCO-D, recall preset index 0",
         Camera(kPELCOD, 0, 50),
         401,
         {"2400 8N1 FF 01 00 07 00 10 18"}},
        {"PELCO-P, address 1, pan left, speed 20",
         Camera(kPELCOP, 0, 20),
         103,
         {"9600 8N1 A0 00 00 04 14 00 AF 1F"}},
        {"SONY, address 1, zoom in, speed 100",
         Camera(kSONY, 0, 100),
         105,
         {"9600 8N1 81 01 04 07 27 FF 00 00 00", "9600 8N1 81 01 04 07 27 FF 00 00 00"}},
        {"HN4201, address 3, tilt up", Camera(kHN4201, 2, 50), 101, hn},
        {"TAC_PTZ, zoom out",
         Camera(kTACPTZ, 0, 50),
         106,
         {Text("9600 8N1", "*00750300B9"), "wait 650", Text("9600 8N1", "*00750900BF")}},
        {"VICON, address 1, tilt up (the 0A arrives as 0A)",
         Camera(kVICON, 0, 50),
         101,
         {"2400 8N1 80 11 10 00 0A 00"}},
    });
    // The HN sequence waits nine times 50 ms; TAC's zoom once 650 ms.
    Send(Camera(kHN4201, 2, 50), 101);
    // Three waits before the first write and two before each of the remaining three: 3 + 2 + 2 + 2
    // = 9.
    EXPECT_EQ(m_camera.waits, std::vector<int>(9, 50));
    Send(Camera(kTACPTZ, 0, 50), 106);
    // The single wait lies between the zoom frame and the frame that ends it; none follows the
    // last write.
    EXPECT_EQ(m_camera.waits, std::vector<int>{650});
}

// Type 11, Port 0, SerialNumber 0 from the store drives a VISCA camera at
// address 1 on COM1 (port 1, here the pty).
TEST_F(PtzProtocolTest, TheSeededRecordDrivesViscaAddressOneOnComOne) {
    PtzConfigStore* store = PtzConfigStore::Instance();
    PtzCameraSettings seeded = Camera(kSONY, 0, 50);
    // Set by hand so that the record matches the seeded one in these fields too, whatever the
    // helper leaves in them.
    seeded.Priority = 0;
    seeded.Postion = 0;
    store->Set("/dev/video7", seeded);
    PtzMoveState state;
    state.Clear();
    m_camera.Clear();
    // This entry point takes a device id and finds the settings in the store. The tests that call
    // Apply pass the settings in directly.
    EXPECT_EQ(PtzSendAction(state, 101, "/dev/video7"), 0);
    EXPECT_EQ(m_camera.events, (std::vector<std::string>{"9600 8N1 81 01 06 01 00 0A 03 01 FF",
                                                         "9600 8N1 81 01 06 01 00 0A 03 01 FF"}));
    // No record: nothing sent.
    m_camera.Clear();
    // An unknown id ends before the port is opened, and the result differs from both success and
    // an open error.
    EXPECT_EQ(PtzSendAction(state, 101, "/dev/video8"), kPtzNotSent);
    EXPECT_EQ(m_camera.opens, 0);
    // Drops the shared store, so a later test does not find the record set here in memory.
    PtzConfigStore::ReleaseInstance();
}

// Two or three actions, a stop and a preset where the protocol has one, as
// the protocols' frame lists give them.
TEST_F(PtzProtocolTest, EveryProtocolsFrames) {
    // Every row runs with a fresh state, so the order of rows does not matter and a stop row such
    // as 201 sends its frame although nothing is running. Two rules behind the bytes: the last
    // byte of EIA is the complement of the sum between A0 and AF, for 101 a sum of 16D, so ~6D =
    // 92. VICON splits the address over two bytes: 20 is 16 + 4, giving 81 14, while address 1
    // gives 80 11.
    std::vector<FrameCase> cases = {
        {"HN4201",
         Camera(kHN4201, 0, 10),
         111,
         {"9600 8M1 88", "9600 8M1 01 16 80", "9600 8M1 88", "9600 8S1 01 19 80"}},
        {"HN4201", Camera(kHN4201, 0, 10), 202, HnSequence("01", "26")},
        {"HN4203",
         Camera(kHN4203, 1, 10),
         211,
         {"9600 8M1 88", "9600 8M1 02 16 80", "9600 8M1 88", "9600 8S1 02 0E 80"}},
        {"HN4203", Camera(kHN4203, 1, 10), 105, HnSequence("02", "04")},
        {"HN4203", Camera(kHN4203, 1, 10), 206, HnSequence("02", "25")},
        {"ALEC6319",
         Camera(kALEC6319, 0, 10),
         101,
         {"9600 8M1 88", "9600 8S1 01 16 80", "9600 8M1 88", "4800 8N1 02 00 0E 0A 0A 24",
          "4800 8N1 02 00 01 04 00 07"}},
        {"ALEC6319",
         Camera(kALEC6319, 0, 10),
         204,
         {"9600 8M1 88", "9600 8S1 01 16 80", "9600 8M1 88", "4800 8N1 02 00 0E 0A 0A 24",
          "4800 8N1 02 00 01 00 00 03"}},
        {"ALEC6319",
         Camera(kALEC6319, 0, 10),
         211,
         {"4800 8N1 02 00 0E 0A 0A 24", "4800 8N1 02 00 01 01 00 04"}},
        {"PIH-1016", Camera(kPIH1016, 0, 10), 101, {"2400 8O1 80 00"}},
        {"PIH-1016", Camera(kPIH1016, 0, 10), 111, {"2400 8O1 80 0F"}},
        {"PIH-1016", Camera(kPIH1016, 0, 10), 211, {"2400 8O1 80 0E"}},
        {"TLAB011", Camera(kTLAB011, 1, 10), 103, {"9600 8N1 AA 02 4C 04"}},
        {"TLAB011", Camera(kTLAB011, 1, 10), 211, {"9600 8N1 AA 02 53 04"}},
        {"TK-C675", Camera(kTKC675, 5, 5), 101, {"9600 8E1 83 45 03 03"}},
        {"TK-C675", Camera(kTKC675, 5, 2), 104, {"9600 8E1 83 45 00 02"}},
        {"TK-C675", Camera(kTKC675, 5, 5), 105, {"9600 8E1 82 45 06"}},
        {"TK-C675", Camera(kTKC675, 5, 5), 203, {"9600 8E1 82 45 02"}},
        {"TK-C675", Camera(kTKC675, 5, 5), 211, {"9600 8E1 83 45 1E 01"}},
        {"RM110", Camera(kRM110, 2, 10), 101, {"9600 8N1 F6 47 00 03 09 01 52"}},
        {"RM110", Camera(kRM110, 2, 10), 201, {"9600 8N1 F6 48 00 03 00 01 4A"}},
        {"RM110", Camera(kRM110, 2, 10), 111, {"9600 8N1 F6 5D 00 03 01 01 60"}},
        {"EIA", Camera(kEIA, 0, 50), 101, {"9600 8N1 A0 01 00 00 08 01 20 44 FF AF 92"}},
        {"EIA", Camera(kEIA, 0, 50), 201, {"9600 8N1 A0 01 00 00 00 01 01 44 FF AF B9"}},
        {"EIA", Camera(kEIA, 0, 50), 401, {"9600 8N1 A0 01 00 00 07 01 FF FF FF AF F9"}},
        {"KRE302", Camera(kKRE302, 0, 10), 101, {"9600 8N1 F5 AA 01 20 00 55"}},
        {"KRE302", Camera(kKRE302, 0, 10), 201, {"9600 8N1 F5 AA 01 20 FF 55"}},
        {"KRE302", Camera(kKRE302, 0, 10), 211, {"9600 8N1 F5 AA 01 20 0F 55"}},
        {"PELCO-P", Camera(kPELCOP, 0, 20), 201, {"9600 8N1 A0 00 00 00 00 14 AF 1B"}},
        {"PELCO-P", Camera(kPELCOP, 0, 20), 410, {"9600 8N1 A0 00 00 07 00 10 AF 18"}},
        {"PELCO-P", Camera(kPELCOP, 0, 20), 105, {"9600 8N1 A0 00 00 20 00 00 AF 2F"}},
        {"PELCO-D", Camera(kPELCOD, 0, 50), 201, {"2400 8N1 FF 01 00 00 00 00 01"}},
        {"PELCO-D", Camera(kPELCOD, 0, 50), 302, {"2400 8N1 FF 01 00 03 00 01 05"}},
        {"PELCO-D", Camera(kPELCOD, 0, 50), 105, {"2400 8N1 FF 01 00 40 00 00 41"}},
        {"SONY",
         Camera(kSONY, 0, 100),
         101,
         {"9600 8N1 81 01 06 01 00 14 03 01 FF", "9600 8N1 81 01 06 01 00 14 03 01 FF"}},
        {"SONY",
         Camera(kSONY, 0, 100),
         201,
         {"9600 8N1 81 01 06 01 00 00 03 03 FF", "9600 8N1 81 01 06 01 00 00 03 03 FF"}},
        {"SONY, memory 0",
         Camera(kSONY, 0, 100),
         401,
         {"9600 8N1 81 01 04 3F 02 00 FF 00 00", "9600 8N1 81 01 04 3F 02 00 FF 00 00"}},
        {"YAAN-BOARD",
         Camera(kYAANBOARD, 0, 100),
         101,
         {"4800 8N1 02 01 01 04 00 08 02 01 0E 00 FF 10"}},
        {"YAAN-BOARD",
         Camera(kYAANBOARD, 0, 100),
         201,
         {"4800 8N1 02 01 01 00 00 04 02 01 0E 00 00 11"}},
        {"YAAN-BOARD", Camera(kYAANBOARD, 0, 100), 302, {"4800 8N1 02 01 05 02 00 0A"}},
        {"YAAN-BALL",
         Camera(kYAANBALL, 0, 100),
         101,
         {"4800 8N1 02 01 01 04 00 08", "4800 8N1 02 01 0E 00 FF 10"}},
        {"YAAN-BALL", Camera(kYAANBALL, 0, 100), 105, {"4800 8N1 02 01 01 20 00 24"}},
        {"YAAN-BALL", Camera(kYAANBALL, 0, 100), 205, {"4800 8N1 02 01 01 00 00 04"}},
        {"YAAN-BALL",
         Camera(kYAANBALL, 0, 100),
         401,
         {"4800 8N1 02 01 02 01 06", "4800 8N1 02 01 0B 01 0F"}},
        {"HC2030", Camera(kHC2030, 1, 10), 101, {"9600 8N1 F2 02 01 00 00 00 03"}},
        {"HC2030", Camera(kHC2030, 1, 10), 205, {"9600 8N1 F2 02 07 00 00 00 09"}},
        {"HC2030", Camera(kHC2030, 1, 10), 211, {"9600 8N1 F2 02 12 00 00 00 14"}},
        {"VICON", Camera(kVICON, 0, 10), 105, {"2400 8N1 80 11 00 20 0A 00"}},
        {"VICON", Camera(kVICON, 0, 10), 201, {"2400 8N1 80 11 00 00 0A 00"}},
        {"VICON, address 20", Camera(kVICON, 19, 10), 101, {"2400 8N1 81 14 10 00 0A 00"}},
        {"WV-CSR",
         Camera(kWVCSR, 0, 50),
         101,
         {Text("9600 8N1",
               "\x02"
               "AD01;GCF:202136A:2022550\x03")}},
        {"WV-CSR",
         Camera(kWVCSR, 0, 90),
         106,
         {Text("9600 8N1",
               "\x02"
               "AD01;GC7:202122C:2022770\x03")}},
        {"WV-CSR",
         Camera(kWVCSR, 11, 50),
         205,
         {Text("9600 8N1",
               "\x02"
               "AD12;GC7:2021224:2022550\x03")}},
        {"PWT", Camera(kPWT, 0, 100), 101, {"9600 8N1 FA 01 00 01 EF 00 6B"}},
        {"PWT", Camera(kPWT, 0, 100), 201, {"9600 8N1 FA 01 00 01 00 00 7C"}},
        {"PWT", Camera(kPWT, 0, 100), 111, {"9600 8N1 81 01 04 00 00 00 00"}},
        {"PWT", Camera(kPWT, 0, 100), 402, {"9600 8N1 FA 76 00 01 01 00 72"}},
        {"TAC_PTZ",
         Camera(kTACPTZ, 0, 100),
         101,
         {"9600 8N1 2A 30 30 36 01 EF 00 30 30 31 30",
          "9600 8N1 2A 30 30 36 00 30 30 30 30 38 30"}},
        {"TAC_PTZ", Camera(kTACPTZ, 0, 100), 201, {Text("9600 8N1", "*00750900BF")}},
        {"TAC_PTZ",
         Camera(kTACPTZ, 0, 100),
         109,
         {Text("9600 8N1", "*00750100B7"), Text("9600 8N1", "*00750900BF")}},
        {"TAC_PTZ", Camera(kTACPTZ, 0, 100), 402, {"9600 8N1 2A 30 30 36 10 04 30 30 30 36 34"}},
        {"NES2000M", Camera(kNES2000M, 0, 10), 101, {"9600 8N1 7C 01 01"}},
        {"NES2000M", Camera(kNES2000M, 0, 10), 201, {"9600 8N1 7C 01 00"}},
        {"NES2000M", Camera(kNES2000M, 0, 10), 105, {"9600 8N1 7C 01 07"}},
        {"TAC_2.0",
         Camera(kTAC20, 0, 100),
         103,
         {"9600 8N1 2A 30 30 36 03 EF 00 EF 00 41 31",
          "9600 8N1 2A 30 30 36 00 30 30 30 30 38 30"}},
        {"TAC_2.0",
         Camera(kTAC20, 0, 100),
         101,
         {"9600 8N1 2A 30 30 36 01 EF 00 30 30 31 30",
          "9600 8N1 2A 30 30 36 00 30 30 30 30 38 30"}},
        {"TAC_2.0", Camera(kTAC20, 0, 100), 204, {Text("9600 8N1", "*00750900BF")}},
        {"TAC_2.0", Camera(kTAC20, 0, 100), 301, {"9600 8N1 2A 30 30 36 11 00 30 30 30 36 31"}},
    };
    RunTable(cases);
    // Every type is covered.
    std::vector<bool> seen(kPtzCameraTypeCount, false);
    // Marks the type of each row. The cast index needs types from 0 to 20, which the rows keep to
    // because they use the enum's names.
    for (const FrameCase& c : cases) seen[static_cast<size_t>(c.camera.Type)] = true;
    // A type added to the product without a row in the table fails here, with its name in the
    // message.
    for (int type = 0; type < kPtzCameraTypeCount; ++type)
        EXPECT_TRUE(seen[type]) << PtzCameraTypeName(type);
}

// ---- The move state --------------------------------------------------------------------------

TEST_F(PtzProtocolTest, ANewMoveStopsTheRunningOneFirst) {
    PtzMoveState state;
    state.Clear();
    const PtzCameraSettings pelco = Camera(kPELCOD, 0, 50);
    EXPECT_EQ(Send(state, pelco, 101), std::vector<std::string>{"2400 8N1 FF 01 00 08 00 32 3B"});
    // Slots are addressed by port and address counted from 1, so Port 0 with SerialNumber 0 is
    // slot (1, 1). The slot holds the code of the running move.
    EXPECT_EQ(state.RunningMove(1, 1), 101);
    // One call gives two frames: the stop for the running 101, then the pan. The state adds the
    // stop; the caller does not ask for it.
    EXPECT_EQ(Send(state, pelco, 103), (std::vector<std::string>{"2400 8N1 FF 01 00 00 00 00 01",
                                                                 "2400 8N1 FF 01 00 04 32 00 37"}));
    // The slot now holds the new move, so a further move would stop 103 and not 101.
    EXPECT_EQ(state.RunningMove(1, 1), 103);
    // Another address on the port is a camera of its own.
    EXPECT_EQ(Send(state, Camera(kPELCOD, 1, 50), 101),
              std::vector<std::string>{"2400 8N1 FF 02 00 08 00 32 3C"});
    // 200 is no ending code: the slot stays; an ending code clears it.
    Send(state, pelco, 200);
    // Neither 200 nor the move just sent to address 2 may touch this slot: slots are kept per
    // address, and a code that ends no move leaves its slot alone.
    EXPECT_EQ(state.RunningMove(1, 1), 103);
    // One stop frame and no more: an ending code is sent as it is and does not also trigger the
    // automatic stop.
    EXPECT_EQ(Send(state, pelco, 203), std::vector<std::string>{"2400 8N1 FF 01 00 00 00 00 01"});
    EXPECT_EQ(state.RunningMove(1, 1), 0);
    // With the slot empty, the move goes out without a stop before it. Tilt down is 10, so the sum
    // is 01 + 10 + 32 = 43.
    EXPECT_EQ(Send(state, pelco, 102), std::vector<std::string>{"2400 8N1 FF 01 00 10 00 32 43"});
}

TEST_F(PtzProtocolTest, YaanCamerasTakeANewMoveWithoutAStop) {
    for (const int type : {kYAANBOARD, kYAANBALL}) {
        SCOPED_TRACE(PtzCameraTypeName(type));
        PtzMoveState state;
        state.Clear();
        Send(state, Camera(type, 0, 100), 101);
        // The same 103 is sent once over a running tilt and once with a fresh state. Equal events
        // mean that no stop was put in front, without listing either protocol's frames again.
        const std::vector<std::string> second = Send(state, Camera(type, 0, 100), 103);
        const std::vector<std::string> alone = Send(Camera(type, 0, 100), 103);
        EXPECT_EQ(second, alone);
        // Leaving out the stop frame does not leave out the bookkeeping: the slot still changes
        // from 101 to 103.
        EXPECT_EQ(state.RunningMove(1, 1), 103);
    }
}

TEST_F(PtzProtocolTest, PelcoDsAuxiliaryActionToggles) {
    // The on or off position is kept in the state, so the four sends below must share one object.
    // With a fresh one every send would turn the function on.
    PtzMoveState state;
    state.Clear();
    const PtzCameraSettings pelco = Camera(kPELCOD, 0, 50);
    // 23 is the auxiliary function: 01 + 23 = 24. The off frame has the same bytes as a stop,
    // which is why each step is checked for exactly one event; an extra stop would otherwise be
    // easy to miss.
    const std::string on = "2400 8N1 FF 01 00 23 00 00 24", off = "2400 8N1 FF 01 00 00 00 00 01";
    // A repeated 111 stops the running 111 first, with 211, which PELCO-D has
    // no frame for: only the toggled frames go out.
    for (const std::string& expected : {on, off, on, off})
        EXPECT_EQ(Send(state, pelco, 111), std::vector<std::string>{expected});
    // A fresh state starts at the first frame again.
    EXPECT_EQ(Send(pelco, 111), std::vector<std::string>{on});
}

// A speed from a hand-edited file may be any 32-bit number: the frames take
// its scaled value's low byte (and no arithmetic overflows on the way).
TEST_F(PtzProtocolTest, HugeSpeedsGiveTheLowByteOfTheirScaledValue) {
    // The product with 255 is about 547 billion, far beyond 32 bits, so the scaling has to be done
    // in a wider type. The low byte 63 then enters the checksum as well: 02 + 01 + 0E + 63 = 74.
    const int huge = 2147483647;  // * 255 / 100 = 5476083299, low byte 0x63
    EXPECT_EQ(
        Send(Camera(kYAANBALL, 0, huge), 101),
        (std::vector<std::string>{"4800 8N1 02 01 01 04 00 08", "4800 8N1 02 01 0E 00 63 74"}));
    // * 239 / 100 = 5132486176, low byte 0x1C; * 20 / 100 = 429496729, low byte 0x99.
    EXPECT_EQ(Send(Camera(kPWT, 0, huge), 101),
              std::vector<std::string>{"9600 8N1 FA 01 00 01 1C 00 18"});
    // In the normal range the same scaling gives 0A for speed 50 and 14 for speed 100. A huge
    // speed still produces a complete frame, doubled like any VISCA frame; just the speed byte
    // changes.
    EXPECT_EQ(Send(Camera(kSONY, 0, huge), 101),
              (std::vector<std::string>{"9600 8N1 81 01 06 01 00 99 03 01 FF",
                                        "9600 8N1 81 01 06 01 00 99 03 01 FF"}));
    // Negative speeds are 0.
    EXPECT_EQ(Send(Camera(kPELCOD, 0, -5), 101),
              std::vector<std::string>{"2400 8N1 FF 01 00 08 00 00 09"});
}

// ---- What sends nothing ----------------------------------------------------------------------

TEST_F(PtzProtocolTest, SettingsOutsideTheirRangesSendNothingAndOpenNothing) {
    // Values on both sides of each range: Port 0 to 7, SerialNumber 0 to 63, Type 0 to 20. The
    // extreme values would overflow if 1 were added before the range check. The smallest int is
    // written as a subtraction because its positive digits do not fit an int.
    const struct {
        const char* name;
        PtzCameraSettings camera;
    } cases[] = {
        {"Port -1", Camera(kPELCOD, 0, 50, -1)},
        {"Port 8", Camera(kPELCOD, 0, 50, 8)},
        {"SerialNumber -1", Camera(kPELCOD, -1, 50)},
        {"SerialNumber 64", Camera(kPELCOD, 64, 50)},
        {"Type -1", Camera(-1, 0, 50)},
        {"Type 21", Camera(21, 0, 50)},
        {"Type 22", Camera(22, 0, 50)},
        {"Type -2", Camera(-2, 0, 50)},
        {"Port 2147483647", Camera(kPELCOD, 0, 50, 2147483647)},
        {"SerialNumber -2147483648", Camera(kPELCOD, -2147483647 - 1, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is kept outside Send so that its slots can be looked at after the action.
        PtzMoveState state;
        state.Clear();
        // Starts at the success value, so the check below proves that the rejection was reported
        // and not just left unset.
        int result = 0;
        EXPECT_TRUE(Send(state, c.camera, 101, &result).empty());
        EXPECT_EQ(result, kPtzNotSent);
        EXPECT_EQ(m_camera.opens, 0);
        // Goes through every slot of every port: a rejected move must not be remembered anywhere,
        // or the next valid move would first send a stop for something that never ran. ASSERT ends
        // the test at the first wrong slot and so avoids a long run of failures.
        for (int port = 1; port <= PtzMoveState::kPorts; ++port)
            for (int address = 1; address <= PtzMoveState::kAddresses; ++address)
                ASSERT_EQ(state.RunningMove(port, address), 0);
    }
    // The edges inside: port 8 (Port 7), address 64, Type 20.
    EXPECT_EQ(Send(Camera(kPELCOD, 63, 50), 101),
              std::vector<std::string>{"2400 8N1 FF 40 00 08 00 32 7A"});
}

TEST_F(PtzProtocolTest, ActionsAProtocolDoesNotListOpenNothing) {
    // The settings are valid here; it is the action that the protocol has no frame for. PIH-1016,
    // for example, has moves but no 201, and PELCO-P takes 410 but not 417.
    const struct {
        const char* name;
        PtzCameraSettings camera;
        int action;
    } cases[] = {
        {"PIH-1016 201", Camera(kPIH1016, 0, 10), 201},
        {"NES2000M 111", Camera(kNES2000M, 0, 10), 111},
        {"TLAB011 205", Camera(kTLAB011, 0, 10), 205},
        {"RM110 107", Camera(kRM110, 0, 10), 107},
        {"KRE302 207", Camera(kKRE302, 0, 10), 207},
        {"WV-CSR 111", Camera(kWVCSR, 0, 10), 111},
        {"YAAN-BALL 209", Camera(kYAANBALL, 0, 10), 209},
        {"PELCO-P 417", Camera(kPELCOP, 0, 10), 417},
        {"EIA 109", Camera(kEIA, 0, 10), 109},
        {"SONY 500", Camera(kSONY, 0, 10), 500},
        {"PELCO-D 0", Camera(kPELCOD, 0, 10), 0},
        {"HN4201 301", Camera(kHN4201, 0, 10), 301},
        {"ALEC6319 401", Camera(kALEC6319, 0, 10), 401},
        {"TAC_PTZ -5", Camera(kTACPTZ, 0, 10), -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        EXPECT_TRUE(Send(c.camera, c.action, &result).empty());
        EXPECT_EQ(result, kPtzNotSent);
        // The frame is looked for before the port is touched, so an action without one does not
        // open the line at all.
        EXPECT_EQ(m_camera.opens, 0);
    }
}

TEST_F(PtzProtocolTest, AMissingDeviceReturnsTheOpenErrorAndWritesNothing) {
    // Port index 1 in the settings is serial port 2. Using that port leaves the pseudo-terminal on
    // port 1 alone.
    v7::platform::SetSerialPortPath(2, "/nonexistent/ttyUSB0");
    int result = 0;
    EXPECT_TRUE(Send(Camera(kPELCOD, 0, 50, 1), 101, &result).empty());
    // The system's error number comes back negated, so a caller can tell a missing device from
    // kPtzNotSent.
    EXPECT_EQ(result, -ENOENT);
    EXPECT_EQ(m_camera.writes, 0);
    v7::platform::SetSerialPortPath(2, "");
}

TEST_F(PtzProtocolTest, AWriteErrorEndsTheHnSequenceAndTheSecondViscaWrite) {
    // HN: the second write fails; nothing after it, and no further wait.
    v7::platform::FailSerialWritesAfter(1);
    // The argument is the number of writes that still succeed: with 1, the first 88 goes out and
    // the address frame fails. The list ends there, without the two waits that would normally come
    // before the next write.
    EXPECT_EQ(Send(Camera(kHN4201, 2, 50), 101),
              (std::vector<std::string>{"wait 50", "wait 50", "wait 50", "9600 8M1 88", "wait 50",
                                        "wait 50", "failed write"}));
    // VISCA: the first write fails, the second is not tried.
    v7::platform::FailSerialWritesAfter(0);
    EXPECT_EQ(Send(Camera(kSONY, 0, 100), 105), std::vector<std::string>{"failed write"});
    // The count covers attempts, failed ones included, so 1 means that the second copy of the
    // frame was never tried.
    EXPECT_EQ(m_camera.writes, 1);
    // Others go on: both TAC frames are tried.
    v7::platform::FailSerialWritesAfter(0);
    // The wait and the closing frame still follow the failure. That closing frame ends the zoom,
    // so it is worth trying even after the first write failed.
    EXPECT_EQ(Send(Camera(kTACPTZ, 0, 50), 106),
              (std::vector<std::string>{"failed write", "wait 650", "failed write"}));
    // Turns the failures off again. The setting belongs to the process and not to the fixture, so
    // it would otherwise carry over into later tests.
    v7::platform::FailSerialWritesAfter(-1);
    // The port was closed each time: it opens again.
    EXPECT_EQ(Send(Camera(kNES2000M, 0, 10), 101), std::vector<std::string>{"9600 8N1 7C 01 01"});
}

// ---- socat's view of the line ----------------------------------------------------------------

// socat's hex dump of what crossed it ("> ... length=7 from=0 to=6" then the bytes).
std::string DumpedHex(const std::string& dump) {
    // Turns the dump into the form the test expects: lines such as " ff 01 00" become "FF 01 00",
    // joined across lines with single spaces.
    std::istringstream in(dump);
    std::string hex;
    for (std::string line; std::getline(in, line);) {
        // Data lines begin with a space; header lines, which start with a direction sign, and
        // empty lines are skipped.
        if (line.empty() || line[0] != ' ') continue;
        std::istringstream bytes(line);
        for (std::string byte; bytes >> byte;) {
            // A token that is not two characters long ends the byte part of the line.
            if (byte.size() != 2) break;
            // The dump may have lower-case digits while the expected text has upper-case ones. The
            // cast to unsigned char is needed because toupper is undefined for negative char
            // values.
            for (char& ch : byte)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            hex += (hex.empty() ? "" : " ") + byte;
        }
    }
    return hex;
}

TEST(PtzSocat, TheSameBytesShowInSocatsHexDump) {
    // A non-zero status also covers a shell that cannot find the program, so machines without
    // socat skip the test instead of failing it.
    if (std::system("socat -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "socat is not installed";
    std::string folder = v7test::RunTempPath("ptz_socat_XXXXXX");
    // mkdtemp writes the final name over the X characters in place, so the string must be
    // modifiable and the paths below are built after this call.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string link = std::string(folder) + "/camera",
                      dump = std::string(folder) + "/dump.txt";
    // The child becomes socat, which creates the pseudo-terminal, and the parent plays the
    // application writing to it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        const std::string redirect = dump;
        // socat writes its hex dump to standard error, so that stream is sent to the dump file
        // before the exec. If the exec fails, _exit leaves without running the exit handlers
        // copied from the test process.
        std::freopen(redirect.c_str(), "w", stderr);
        ::execlp("socat", "socat", "-x", "-u", ("PTY,rawer,link=" + link).c_str(), "OPEN:/dev/null",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // One deadline of 20 seconds covers both waiting loops: the one for the link and the one for
    // the dump.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The link appears once socat has set up its pseudo-terminal; opening the port earlier would
    // fail with a missing device. If it never appears, the loop ends at the deadline and the
    // results below report the failure.
    while (::access(link.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    v7::platform::SetSerialPortPath(1, link);
    PtzMoveState state;
    state.Clear();
    const int result = state.Apply(101, Camera(kPELCOD, 0, 50));
    // Both cameras are port 1, address 1, so they share a slot that still holds 101. Without
    // clearing it, the zoom would be preceded by a stop and the bytes would not match.
    state.Clear();
    const int second = state.Apply(105, Camera(kSONY, 0, 100));
    v7::platform::SetSerialPortPath(1, "");
    // 25 bytes: seven for the PELCO-D frame, then the nine-byte VISCA frame twice.
    const std::string expected =
        "FF 01 00 08 00 32 3B 81 01 04 07 27 FF 00 00 00 81 01 04 07 27 FF 00 00 00";
    std::string seen;
    while (std::chrono::steady_clock::now() < until) {
        // The file is opened and read from the start on each pass, because socat is still adding
        // to it and a read may catch just part of the bytes.
        std::ifstream in(dump);
        std::stringstream text;
        text << in.rdbuf();
        seen = DumpedHex(text.str());
        // Compares lengths and not contents: wrong or surplus bytes also end the wait and then
        // show up in the comparison at the end, without running into the deadline.
        if (seen.size() >= expected.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGTERM);
    // Collects the ended child so that it does not stay behind as a zombie process.
    int status = 0;
    ::waitpid(child, &status, 0);
    // The checks come after the child has been stopped, and none of them is fatal, so the folder
    // is removed even when one fails.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(seen, expected);
    std::system(("rm -rf " + std::string(folder)).c_str());
}

}  // namespace
