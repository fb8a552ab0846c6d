/*
 * Serialises a compiled program binary and its format into a flat byte buffer, and reads it back
 * only when it belongs to a given key. encode uses Writer to write a header (tag, file version,
 * key length and key bytes, format, binary length, checksum) and then the binary. decode uses
 * Reader to walk the same fields in the same order. It returns nothing on a wrong tag, version or
 * key, on truncation, trailing bytes or a checksum mismatch. key builds the key string from the
 * renderer, the version and a hash of the source text.
 */
#include "zoriva/render/ProgramBinaryFile.hpp"

#include <array>
#include <cstring>

namespace zoriva {

namespace {

constexpr std::array<std::uint8_t, 4> magic{'Z', 'R', 'P', 'B'};
constexpr std::uint32_t fileVersion = 1;
// Largest stored binary that decode accepts, 64 MiB.
constexpr std::size_t maxBinary = 64 * 1024 * 1024;

// Folds each byte into hash by XOR and then multiply, in order. Because the running hash is passed
// in, calls can be chained to hash several fields as one stream.
std::uint64_t fnv1a(std::uint64_t hash, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Hashes the key bytes, then the raw in-memory bytes of format, then the binary, as one continuous
// stream. A change to any of the three alters the sum.
std::uint64_t checksum(std::string_view key, std::uint32_t format, const std::vector<std::uint8_t>& binary) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hash = fnv1a(hash, reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    hash = fnv1a(hash, reinterpret_cast<const std::uint8_t*>(&format), sizeof format);
    return fnv1a(hash, binary.data(), binary.size());
}

// Writes fields one after another into a buffer sized up front.
class Writer {
public:
    // The buffer is allocated at its final size up front. put does no bounds check, so the size
    // given here must equal the total of every later put.
    explicit Writer(std::size_t size) : m_bytes(size) {}

    void put(const void* data, std::size_t size) {
        std::memcpy(m_bytes.data() + m_at, data, size);
        m_at += size;
    }
    template <typename T>
    void put(T value) {
        // Copies the object bytes of value, so integers land in host byte order.
        put(&value, sizeof value);
    }
    // Callable only on an rvalue; moves the buffer out, leaving the writer's buffer empty.
    std::vector<std::uint8_t> bytes() && { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// Reads fields in order from a borrowed byte vector and fails instead of reading past its end.
class Reader {
public:
    // Keeps a reference, so bytes must outlive the reader.
    explicit Reader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    template <typename T>
    std::optional<T> read() {
        // m_at only advances after this check passes, so it never exceeds the size. The
        // subtraction therefore cannot wrap, and the test cannot overflow the way m_at + sizeof(T)
        // could.
        if (m_bytes.size() - m_at < sizeof(T)) return std::nullopt;
        T value;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    std::optional<std::vector<std::uint8_t>> take(std::size_t count) {
        if (m_bytes.size() - m_at < count) return std::nullopt;
        const auto from = m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at);
        m_at += count;
        return std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(count));
    }
    // True only when every byte has been consumed; decode uses this to reject trailing data.
    bool atEnd() const { return m_at == m_bytes.size(); }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::string ProgramBinaryFile::key(std::string_view renderer, std::string_view version,
                                   std::string_view source) {
    const std::uint64_t sourceHash =
        fnv1a(0xcbf29ce484222325ULL, reinterpret_cast<const std::uint8_t*>(source.data()), source.size());
    // The result is the renderer, the version and the decimal source hash joined by newlines. For
    // renderer "GL" and version "4.6" it begins "GL\n4.6\n". Only the source is hashed; the other
    // two are kept verbatim.
    return std::string(renderer) + "\n" + std::string(version) + "\n" + std::to_string(sourceHash);
}

std::vector<std::uint8_t> ProgramBinaryFile::encode(std::string_view key) const {
    // The size is the tag (4) + file version and key length (8) + key + format and binary length
    // (8) + checksum (8) + binary. A 10-byte key and a 100-byte binary give 4+8+10+8+8+100 = 138
    // bytes.
    Writer out(magic.size() + 2 * sizeof(std::uint32_t) + key.size() + 2 * sizeof(std::uint32_t) +
               sizeof(std::uint64_t) + binary.size());
    out.put(magic.data(), magic.size());
    out.put(fileVersion);
    out.put(static_cast<std::uint32_t>(key.size()));
    out.put(key.data(), key.size());
    out.put(format);
    out.put(static_cast<std::uint32_t>(binary.size()));
    // The checksum precedes the payload, so decode reads it before taking the binary.
    out.put(checksum(key, format, binary));
    out.put(binary.data(), binary.size());
    return std::move(out).bytes();
}

std::optional<ProgramBinaryFile> ProgramBinaryFile::decode(const std::vector<std::uint8_t>& bytes,
                                                           std::string_view key) {
    Reader reader(bytes);
    const auto head = reader.take(magic.size());
    if (!head || !std::equal(head->begin(), head->end(), magic.begin())) return std::nullopt;
    // read returns an empty optional on truncation, and an empty optional never equals
    // fileVersion. A short file therefore fails here just like a wrong version.
    if (reader.read<std::uint32_t>() != fileVersion) return std::nullopt;
    const auto keySize = reader.read<std::uint32_t>();
    // The lengths must match before the bytes are compared. This keeps std::equal's walk over key
    // inside its bounds.
    if (!keySize || *keySize != key.size()) return std::nullopt;
    const auto storedKey = reader.take(*keySize);
    if (!storedKey || !std::equal(storedKey->begin(), storedKey->end(), key.begin())) return std::nullopt;
    const auto format = reader.read<std::uint32_t>();
    const auto size = reader.read<std::uint32_t>();
    const auto sum = reader.read<std::uint64_t>();
    // A zero-length payload, or one above maxBinary, is rejected before any copy is made.
    if (!format || !size || !sum || *size == 0 || *size > maxBinary) return std::nullopt;
    auto binary = reader.take(*size);
    // Checked in order: the payload is present, no bytes follow it, and the checksum over the
    // caller's key, the stored format and the payload matches.
    if (!binary || !reader.atEnd() || checksum(key, *format, *binary) != *sum) return std::nullopt;
    return ProgramBinaryFile{.format = *format, .binary = std::move(*binary)};
}

}  // namespace zoriva
