#pragma once
// The optional outside H.264 encoder library: "twinvale_videocodec.so" in the program
// folder, opened by its absolute path only (never through the loader's search path).
// It exports CreateTwinvaleVideoEncoder and ReleaseTwinvaleVideoEncoder; the encoder
// object is reached through the seven-slot interface below, whose order is the
// library's and must not change. We ship no such library.

#include <cstdint>
#include <string>

class ITwinvaleVideoEncoder {
public:
    // Slot 1: not called.
    virtual void Reserved1() = 0;
    // Slot 2: width, height, bit rate, input kind, frame rate, key-frame interval (s),
    // and four values the editor passes as 2, 1, 0, 0.
    virtual bool Open(int width, int height, int bitRate, int inputKind, int frameRate,
                      int keyInterval, int value7, int value8, int value9, int value10) = 0;
    // Slot 3: not called.
    virtual void Reserved3() = 0;
    // Slot 4: one I420 picture; non-zero when a frame is ready. `notKey` tells a frame
    // that is not a key frame.
    virtual int Encode(const uint8_t* picture, int pictureSize, uint8_t* output, int* outputSize,
                       int* notKey) = 0;
    // Slot 5: the parameter sets without start codes; lengths are capacities going in.
    virtual bool GetHeaders(uint8_t* sps, int* spsLength, uint8_t* pps, int* ppsLength) = 0;
    // Slot 6.
    virtual void SetOption(int option) = 0;
    // Slot 7: the ready frame as an MP4 sample (length-prefixed units), owned by the
    // encoder until the next call.
    virtual bool TakeFrame(const uint8_t** data, int* length, bool* key) = 0;

protected:
    ~ITwinvaleVideoEncoder() = default;
};

// The library, loaded for as long as the object lives; the encoder it made is released
// through the library before it is unloaded.
class COutsideVideoEncoderLibrary {
public:
    static constexpr const char* kFileName = "twinvale_videocodec.so";

    COutsideVideoEncoderLibrary() = default;
    ~COutsideVideoEncoderLibrary();
    COutsideVideoEncoderLibrary(const COutsideVideoEncoderLibrary&) = delete;
    COutsideVideoEncoderLibrary& operator=(const COutsideVideoEncoderLibrary&) = delete;

    // Loads the library from `folder` (absolute; empty: the program folder) and makes an
    // encoder. False, with nothing loaded, when the file is missing, does not load or
    // lacks an export, or the library makes no encoder.
    bool Load(const std::string& folder = std::string());
    void Unload();
    ITwinvaleVideoEncoder* Encoder() const { return m_pEncoder; }

    // The folder of the running program.
    static std::string ProgramFolder();
    // The folder Load looks in when given none; empty restores the program folder (tests).
    static void SetFolderOverride(const std::string& folder);

private:
    void* m_pHandle = nullptr;
    ITwinvaleVideoEncoder* m_pEncoder = nullptr;
    void (*m_pRelease)(ITwinvaleVideoEncoder*) = nullptr;
};
