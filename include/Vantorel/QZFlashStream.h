// A growable byte block with a read/write position exact to the bit, and readers and writers for the
// primitive types of the SWF format: bit fields (UB, SB, FB), UI8/16/32, SI8/16/32, FIXED8, FIXED,
// FLOAT16, FLOAT, DOUBLE and EncodedU32, plus in-place inflation of a compressed SWF body.
//
// Bit fields are taken most significant bit first; multi-byte numbers are little-endian. No reader or
// writer aligns to a byte on its own: call FlushBits() for that.
//
// Reading past the end never touches memory outside the block: the read fails (false from a Read
// member, 0 from a Get member), the position goes to the end and the missing bytes are added to the
// shortfall, which GetDataRest() reports as a negative number until a seek or resize clears it.
#pragma once

#include <Vantorel/QZFlashObject.h>

#include <cstddef>
#include <cstdint>

class QZFlashStream : public QZFlashObject {
public:
    // Decompress() produces at most this many bytes; the rest of a larger body is dropped as if the
    // compressed data ended there. Far above any real movie, it keeps a zip bomb from taking the
    // memory of the process.
    static constexpr uint32_t kMaxInflatedSize = 256u << 20;

    QZFlashStream() = default;
    ~QZFlashStream() override;
    QZFlashStream(const QZFlashStream&) = delete;
    QZFlashStream& operator=(const QZFlashStream&) = delete;

    // Buffer and position.
    bool SetSize(uint32_t n);
    void EmptyMemory() { SetSize(0); }
    void SetPosition(uint32_t p);
    void SetBit(uint8_t b);
    int32_t GetDataRest() const;
    void FlushBits();
    bool ReadFromBuffer(const void* src, uint32_t len);
    bool WriteToBuffer(void* dst, uint32_t len);
    uint32_t Decompress(uint32_t offset, uint32_t chunk);
    uint32_t Compress(uint32_t) { return 0; }

    // Inspection (read-only views of the state above).
    const uint8_t* GetBuffer() const { return buffer; }
    uint32_t GetPosition() const { return position; }
    uint32_t GetSize() const { return size; }
    uint8_t GetBitsLeft() const { return bitsLeft; }

    // Readers. A failed Read leaves its output as it was, except ReadBits, ReadUnsigned32,
    // ReadFixed8 and ReadFloat16, which store 0. Bit counts above 32 fail without moving.
    bool ReadBits(uint32_t& value, uint8_t n);
    bool ReadSignedN(int32_t& value, uint8_t n);
    bool ReadFixedN(float& value, uint8_t n);
    bool ReadBool(bool& value);
    bool ReadUnsigned8(uint8_t& value);
    bool ReadSigned8(int8_t& value);
    bool ReadUnsigned16(uint16_t& value);
    bool ReadSigned16(int16_t& value);
    bool ReadUnsigned32(uint32_t& value);
    bool ReadSigned32(int32_t& value);
    bool ReadFixed8(float& value);
    bool ReadFixed(float& value);
    bool ReadFloat16(float& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);
    bool ReadUnsigned32E(uint32_t& value); // never fails: missing bytes count as 0

    uint32_t GetUnsignedN(uint8_t n);
    int32_t GetSignedN(uint8_t n);
    float GetFixedN(uint8_t n);
    bool GetBool();
    uint8_t GetUnsigned8();
    int8_t GetSigned8();
    uint16_t GetUnsigned16();
    int16_t GetSigned16();
    uint32_t GetUnsigned32();
    int32_t GetSigned32();
    float GetFixed8();
    float GetFixed();
    float GetFloat16();
    float GetFloat();
    double GetDouble();
    uint32_t GetUnsignedU32E();

    // Writers: false when the block cannot grow, and then nothing is written and nothing is lost.
    bool WriteBits(uint32_t value, uint8_t n);
    bool WriteFixedN(float value, uint8_t n);
    bool WriteUnsigned16(uint16_t value);
    bool WriteSigned16(int16_t value);
    bool WriteUnsigned32(uint32_t value);
    bool WriteSigned32(int32_t value);
    bool WriteFixed8(float value);
    bool WriteFixed(float value);
    bool WriteFloat16(float value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    bool WriteUnsigned32E(uint32_t value);

    // Bit kernels without bounds checks: b is the number of bits left in the first byte (1 to 8),
    // n the field width (0 to 32). ReadBits and WriteBits check the bounds before calling them.
    static uint32_t SReadBits(const void* bytes, int32_t b, int32_t n);
    static void SWriteBits(void* bytes, uint32_t value, int32_t b, int32_t n);
    static uint8_t ReadByte(uint8_t byte, uint8_t b, uint8_t k);

    // Pattern conversions used by the FLOAT16 reader and writer.
    static double DecodeFloat16(uint16_t pattern);
    static uint16_t EncodeFloat16(float value);

private:
    static uint32_t BytesTouched(uint8_t bitsLeft, uint8_t n);
    bool Fits(uint8_t n) const;
    void Advance(uint8_t n);
    void AddShortfall(uint64_t bytes);
    bool Resize(uint32_t len);
    bool Reserve(uint32_t bits);

    uint8_t* buffer = nullptr;
    uint8_t* cursor = nullptr;
    uint32_t position = 0;
    uint32_t size = 0;
    int32_t shortfall = 0;
    uint8_t bitsLeft = 8;
};
