/*
 * Decrypts workbooks that are protected by a password, in two forms. decryptWorkbookStream reads
 * the FILEPASS body of a BIFF8 stream, derives an RC4 or RC4 CryptoAPI key from the password and
 * salt, and checks it against the stored verifier. It then decrypts the whole stream and copies
 * back the bytes that were never encrypted. decryptPackage picks agile (XML descriptor) or
 * standard (binary header) encryption from the version, derives and verifies an AES key with
 * OpenSSL hashes, and decrypts the zip. A failed check gives WrongPassword or nullopt, an unknown
 * method gives Unsupported or an Encrypted error, and malformed data throws Damaged.
 */
#include "sheet/io/crypto/OfficeCrypto.h"

#include "sheet/io/cfb/LittleEndian.h"
#include "sheet/model/SheetError.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

namespace sheet::io::crypto {

namespace {

using Bytes = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

[[noreturn]] void damaged(const std::string& what)
{
    throw SheetError(ErrorKind::Damaged, "encryption data: " + what);
}

// Throws Encrypted rather than Damaged: the data may be well formed but use a method this code
// does not handle.
[[noreturn]] void unsupported(const std::string& what)
{
    throw SheetError(ErrorKind::Encrypted, "the workbook is encrypted with " + what);
}

Bytes passwordBytes(std::u16string_view password)
{
    // Produces UTF-16LE with no terminator: u"ab" becomes 61 00 62 00, the byte form that every
    // key derivation here hashes.
    Bytes out;
    for (char16_t c : password)
        le::put16(out, std::uint16_t(c));
    return out;
}

Bytes le32(std::uint32_t v)
{
    Bytes out;
    le::put32(out, v);
    return out;
}

// Hashes the parts as one concatenated input, so {a, b} equals the hash of a followed by b. The
// result size comes from the algorithm: 16 bytes for MD5, 20 for SHA-1.
Bytes digest(const EVP_MD* md, std::initializer_list<View> parts)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), md, nullptr))
        throw SheetError(ErrorKind::Io, "the cryptographic library has no hash it needs");
    for (View p : parts)
        EVP_DigestUpdate(ctx.get(), p.data(), p.size());
    EVP_DigestFinal_ex(ctx.get(), out.data(), &size);
    out.resize(size);
    return out;
}

// Clamps n to the buffer, so a short hash or salt yields a shorter view instead of a read past the
// end.
View head(const Bytes& b, std::size_t n) { return View(b.data(), std::min(n, b.size())); }

// RC4 is small enough to keep here: the cryptographic library offers it only as a legacy
// algorithm that may not be loaded.
class Rc4 {
public:
    // This is the RC4 key schedule. The key must not be empty because of the modulo, and blockKey
    // always returns at least 5 bytes.
    explicit Rc4(View key)
    {
        for (int i = 0; i < 256; ++i)
            m_s[std::size_t(i)] = std::uint8_t(i);
        std::uint8_t j = 0;
        for (std::size_t i = 0; i < 256; ++i) {
            j = std::uint8_t(j + m_s[i] + key[i % key.size()]);
            std::swap(m_s[i], m_s[j]);
        }
    }
    // m_i, m_j and the permuted state carry over between calls, so two calls continue one key
    // stream instead of restarting it.
    void apply(std::uint8_t* data, std::size_t n)
    {
        for (std::size_t k = 0; k < n; ++k) {
            m_i = std::uint8_t(m_i + 1);
            m_j = std::uint8_t(m_j + m_s[m_i]);
            std::swap(m_s[m_i], m_s[m_j]);
            data[k] ^= m_s[std::uint8_t(m_s[m_i] + m_s[m_j])];
        }
    }

private:
    std::array<std::uint8_t, 256> m_s{};
    std::uint8_t m_i = 0, m_j = 0;
};

// Key material of a FILEPASS record: the key of each 1,024-byte block of the stream.
struct BiffKey {
    bool cryptoApi = false;
    Bytes base;           // H1 (RC4) or H0 (CryptoAPI)
    std::size_t keyBytes = 16;

    // Derives the key for each 1,024-byte block from the block number. Plain RC4 takes MD5 of the
    // first 5 bytes of base and the number, giving a 16-byte key. CryptoAPI takes SHA-1 of all of
    // base and the number and keeps keyBits/8 bytes, for example 16 of the 20 for 128 bits.
    Bytes blockKey(std::uint32_t block) const
    {
        const Bytes b = le32(block);
        if (!cryptoApi)
            return digest(EVP_md5(), {head(base, 5), b});
        Bytes key = digest(EVP_sha1(), {base, b});
        key.resize(keyBytes);
        if (keyBytes == 5)
            key.resize(16, 0);  // 40-bit keys are padded with zeros to 128 bits
        return key;
    }
};

// Repeats the first 5 bytes of MD5(password) and the 16-byte salt 16 times, 16 × 21 = 336 bytes,
// and hashes that with MD5 to get the base.
BiffKey rc4Key(std::u16string_view password, View salt)
{
    const Bytes h0 = digest(EVP_md5(), {passwordBytes(password)});
    Bytes buffer;
    for (int i = 0; i < 16; ++i) {
        buffer.insert(buffer.end(), h0.begin(), h0.begin() + 5);
        buffer.insert(buffer.end(), salt.begin(), salt.end());
    }
    BiffKey k;
    k.base = digest(EVP_md5(), {buffer});
    return k;
}

// Decrypts the verifier and its hash with the key of block 0 and compares.
bool verifies(const BiffKey& key, View encryptedVerifier, View encryptedHash)
{
    // Decrypts both fields with one continuous block-0 key stream, verifier first. The hash bytes
    // use the key stream that follows the verifier's 16 bytes, so the order cannot change.
    Rc4 rc4(key.blockKey(0));
    Bytes verifier(encryptedVerifier.begin(), encryptedVerifier.end());
    Bytes hash(encryptedHash.begin(), encryptedHash.end());
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    const Bytes expected = digest(key.cryptoApi ? EVP_sha1() : EVP_md5(), {verifier});
    // The decrypted hash must be at least as long as the digest and start with it: 16 bytes for
    // MD5, 20 for SHA-1.
    return hash.size() >= expected.size() && std::equal(expected.begin(), expected.end(), hash.begin());
}

// Records that stay plain in an encrypted stream; their bytes still advance the key stream.
bool staysPlain(std::uint16_t id)
{
    switch (id) {
    case 0x0809:  // BOF
    case 0x002F:  // FILEPASS
    case 0x0194:  // USREXCL
    case 0x0195:  // FILELOCK
    case 0x00E1:  // INTERFACEHDR
    case 0x0196:  // RRDINFO
    case 0x0138:  // RRDHEAD
        return true;
    default: return false;
    }
}

} // namespace

Outcome decryptWorkbookStream(std::vector<std::uint8_t>& stream, std::size_t filePassOffset, std::u16string_view password)
{
    // The 4-byte record header (id, then body length at offset 2) must fit before the length is
    // read.
    if (filePassOffset + 4 > stream.size())
        damaged("FILEPASS outside the stream");
    const std::size_t length = le::get16(stream.data() + filePassOffset + 2);
    if (filePassOffset + 4 + length > stream.size())
        damaged("FILEPASS runs past the stream");
    const View d(stream.data() + filePassOffset + 4, length);
    // The body starts with a 16-bit type, and only type 1 (RC4) goes on. A body too short to hold
    // type and version is refused the same way.
    if (d.size() < 6 || le::get16(d.data()) != 1)
        return Outcome::Unsupported;  // XOR obfuscation
    const std::uint16_t major = le::get16(d.data() + 2);
    const std::uint16_t minor = le::get16(d.data() + 4);
    BiffKey key;
    // The RC4 layout after type and version: a 16-byte salt at 6, the encrypted verifier at 22 and
    // its encrypted MD5 at 38, ending at 54.
    if (major == 1 && minor == 1) {
        if (d.size() < 54)
            damaged("RC4 header too short");
        key = rc4Key(password, d.subspan(6, 16));
        if (!verifies(key, d.subspan(22, 16), d.subspan(38, 16)))
            return Outcome::WrongPassword;
    } else if (major >= 2 && major <= 4 && minor == 2) {
        if (d.size() < 14)
            damaged("RC4 CryptoAPI header too short");
        // The CryptoAPI layout: 4 bytes of flags at 6, the header size at 10, the header at 14,
        // and then the verifier block.
        const std::size_t headerSize = le::get32(d.data() + 10);
        // The verifier block needs 60 bytes: salt size (4), salt (16), encrypted verifier (16),
        // hash size (4) and the 20-byte encrypted SHA-1 hash.
        if (headerSize < 32 || d.size() < 14 + headerSize + 4 + 16 + 16 + 4 + 20)
            damaged("RC4 CryptoAPI header too short");
        // The key size sits 16 bytes into the header, and 0 is read as 40 bits.
        std::uint32_t keyBits = le::get32(d.data() + 14 + 16);
        if (keyBits == 0)
            keyBits = 40;
        // Only whole-byte sizes from 40 to 128 bits pass; for example, 56 bits gives a 7-byte key.
        if (keyBits < 40 || keyBits > 128 || keyBits % 8)
            return Outcome::Unsupported;
        const View verifier = d.subspan(14 + headerSize);
        const std::size_t saltSize = le::get32(verifier.data());
        if (saltSize != 16)
            damaged("RC4 CryptoAPI salt");
        key.cryptoApi = true;
        key.keyBytes = keyBits / 8;
        // The base is SHA-1 of the 16-byte salt followed by the password bytes, and blockKey
        // hashes it again for each block.
        key.base = digest(EVP_sha1(), {verifier.subspan(4, 16), passwordBytes(password)});
        // The encrypted hash starts at 40, skipping the 4-byte hash size at 36.
        if (!verifies(key, verifier.subspan(20, 16), verifier.subspan(40, 20)))
            return Outcome::WrongPassword;
    } else {
        return Outcome::Unsupported;
    }

    // The key stream runs over every byte of the stream, restarting every 1,024 bytes.
    const Bytes original = stream;
    // original keeps the bytes as stored, because the walk below must read record lengths and
    // restore plain parts after this pass overwrites them. Block k starts at k × 1024, so a
    // 2,500-byte stream uses blocks 0, 1 and 2, the last one 452 bytes long.
    for (std::size_t block = 0; block * 1024 < stream.size(); ++block) {
        Rc4 rc4(key.blockKey(std::uint32_t(block)));
        rc4.apply(stream.data() + block * 1024, std::min<std::size_t>(1024, stream.size() - block * 1024));
    }
    // Record headers, plain records and the sheet offsets of BOUNDSHEET were never encrypted.
    std::size_t pos = 0;
    // Walks the records with ids and lengths from original, because decryption has just scrambled
    // the headers in stream. A tail shorter than 4 bytes ends the walk and stays decrypted.
    while (pos + 4 <= stream.size()) {
        const std::uint16_t id = le::get16(original.data() + pos);
        const std::size_t size = le::get16(original.data() + pos + 2);
        // A record that claims to run past the end is clamped, so the copy stays inside the
        // stream.
        const std::size_t end = std::min(stream.size(), pos + 4 + size);
        // Chooses how much to restore from original: the whole record for the ids staysPlain
        // lists, bytes pos to pos+8 for 0x0085, and the 4-byte header for every other record.
        std::size_t plainEnd = pos + 4;
        if (staysPlain(id))
            plainEnd = end;
        else if (id == 0x0085)
            plainEnd = std::min(end, pos + 8);
        std::copy(original.begin() + std::ptrdiff_t(pos), original.begin() + std::ptrdiff_t(plainEnd),
                  stream.begin() + std::ptrdiff_t(pos));
        pos = end;
    }
    return Outcome::Decrypted;
}

namespace {

// ---- encrypted packages (.xlsx) ----

const EVP_MD* hashNamed(const std::string& name)
{
    // Maps the descriptor's hash name to an OpenSSL digest. Any other name throws Encrypted
    // through unsupported.
    if (name == "SHA1" || name == "SHA-1")
        return EVP_sha1();
    if (name == "SHA256")
        return EVP_sha256();
    if (name == "SHA384")
        return EVP_sha384();
    if (name == "SHA512")
        return EVP_sha512();
    if (name == "MD5")
        return EVP_md5();
    unsupported("the hash " + name);
}

const EVP_CIPHER* aes(std::size_t keyBytes, bool cbc)
{
    // The key length picks the AES variant. CBC serves agile encryption and ECB the standard one.
    switch (keyBytes) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default: unsupported("an AES key of " + std::to_string(keyBytes * 8) + " bits");
    }
}

Bytes aesDecrypt(View key, View iv, View data, bool cbc)
{
    // Padding is turned off below, so the input must be a whole number of 16-byte blocks. Empty
    // input passes and yields nothing.
    if (data.size() % 16)
        damaged("encrypted data is not a whole number of blocks");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The IV is passed only in CBC mode, so ECB callers pass an empty view.
    if (!ctx || !EVP_DecryptInit_ex(ctx.get(), aes(key.size(), cbc), nullptr, key.data(), cbc ? iv.data() : nullptr))
        throw SheetError(ErrorKind::Io, "the cryptographic library has no cipher it needs");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // With padding off, the output is as long as the input; the 16 spare bytes leave room for the
    // final call.
    Bytes out(data.size() + 16);
    int n = 0, tail = 0;
    if (!EVP_DecryptUpdate(ctx.get(), out.data(), &n, data.data(), int(data.size()))
        || !EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &tail))
        damaged("decryption failed");
    out.resize(std::size_t(n + tail));
    return out;
}

// Attribute `name` of the first element `element` in the XML text (no namespaces needed here).
std::string attribute(const std::string& xml, const std::string& element, const std::string& name)
{
    // A match counts only when '<' or ':' comes before it (as in x:keyData) and whitespace comes
    // after it. This skips the name inside longer names, attribute values or text. A match at
    // offset 0 cannot have '<' before it and throws.
    std::size_t at = 0;
    for (;;) {
        at = xml.find(element, at);
        if (at == std::string::npos || at == 0)
            damaged("no " + element + " in the encryption descriptor");
        const char before = xml[at - 1];
        const std::size_t after = at + element.size();
        if ((before == '<' || before == ':') && after < xml.size() && (xml[after] == ' ' || xml[after] == '\n' || xml[after] == '\t' || xml[after] == '\r'))
            break;
        at = after;
    }
    // The tag runs to the next '>', or to the end of the text when there is none.
    const std::size_t end = xml.find('>', at);
    const std::string tag = xml.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string key = " " + name + "=\"";
    std::size_t p = tag.find(key);
    // An attribute is found only after a space or a newline. Both search keys have the same
    // length, so the one offset step below works for either.
    if (p == std::string::npos) {
        const std::string alt = "\n" + name + "=\"";
        p = tag.find(alt);
    }
    if (p == std::string::npos)
        damaged("no " + name + " in the encryption descriptor");
    p += key.size();
    const std::size_t q = tag.find('"', p);
    if (q == std::string::npos)
        damaged("unterminated " + name);
    return tag.substr(p, q - p);
}

Bytes base64(const std::string& text)
{
    // Rejects lengths that are not a multiple of 4 and texts over 1 MiB before allocating 3 bytes
    // for every 4 characters.
    if (text.size() % 4 || text.size() > (1u << 20))
        damaged("bad base64");
    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        damaged("bad base64");
    std::size_t size = std::size_t(n);
    // EVP_DecodeBlock counts padding as decoded zero bytes, so each trailing '=' removes one byte:
    // "QQ==" decodes to 3 bytes and is cut to 1.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        --size;
    out.resize(size);
    return out;
}

std::size_t number(const std::string& text, std::size_t max)
{
    // Accepts unsigned decimal only. Checking max after each digit keeps v from overflowing; for
    // example, "100" with max 64 fails at the third digit.
    std::size_t v = 0;
    if (text.empty())
        damaged("empty number");
    for (char c : text) {
        if (c < '0' || c > '9')
            damaged("bad number");
        v = v * 10 + std::size_t(c - '0');
        if (v > max)
            damaged("number out of range");
    }
    return v;
}

Bytes fit(Bytes b, std::size_t size, std::uint8_t pad)
{
    b.resize(size, pad);
    return b;
}

std::optional<Bytes> decryptAgile(const std::string& xml, View package, std::u16string_view password)
{
    // keyData: how the package is encrypted; encryptedKey: the password's key encryptor.
    const std::string dataCipher = attribute(xml, "keyData", "cipherAlgorithm");
    const std::string keyCipher = attribute(xml, "encryptedKey", "cipherAlgorithm");
    // Both the package cipher and the key encryptor must be AES, and both must use CBC.
    if (dataCipher != "AES" || keyCipher != "AES")
        unsupported("the cipher " + (dataCipher != "AES" ? dataCipher : keyCipher));
    if (attribute(xml, "keyData", "cipherChaining") != "ChainingModeCBC"
        || attribute(xml, "encryptedKey", "cipherChaining") != "ChainingModeCBC")
        unsupported("a chaining mode other than CBC");
    const EVP_MD* dataHash = hashNamed(attribute(xml, "keyData", "hashAlgorithm"));
    const EVP_MD* keyHash = hashNamed(attribute(xml, "encryptedKey", "hashAlgorithm"));
    const Bytes dataSalt = base64(attribute(xml, "keyData", "saltValue"));
    const std::size_t dataBlock = number(attribute(xml, "keyData", "blockSize"), 64);
    // keyBits up to 512 pass here, but when the key is used aes() takes only 16, 24 or 32 bytes
    // and throws Encrypted for any other length.
    const std::size_t dataKeyBytes = number(attribute(xml, "keyData", "keyBits"), 512) / 8;
    const Bytes keySalt = base64(attribute(xml, "encryptedKey", "saltValue"));
    const std::size_t keyBlock = number(attribute(xml, "encryptedKey", "blockSize"), 64);
    const std::size_t keyBytes = number(attribute(xml, "encryptedKey", "keyBits"), 512) / 8;
    // The application uses 100,000 rounds; far more would only make opening a file a hang.
    const std::size_t spinCount = number(attribute(xml, "encryptedKey", "spinCount"), std::size_t(1) << 40);
    if (spinCount > 1'000'000)
        unsupported("a key derivation of " + std::to_string(spinCount) + " rounds");
    const Bytes hashInput = base64(attribute(xml, "encryptedKey", "encryptedVerifierHashInput"));
    const Bytes hashValue = base64(attribute(xml, "encryptedKey", "encryptedVerifierHashValue"));
    const Bytes keyValue = base64(attribute(xml, "encryptedKey", "encryptedKeyValue"));
    // The key IV is the first keyBlock bytes of keySalt, so the salt must be at least that long.
    // Zero block sizes are refused before they serve as IV lengths.
    if (keySalt.size() < keyBlock || dataSalt.empty() || dataBlock == 0 || keyBlock == 0)
        damaged("salt shorter than a block");

    // The first value is hash(salt || password). Each round i then replaces it with hash(le32(i)
    // || h), for spinCount rounds in all.
    Bytes h = digest(keyHash, {keySalt, passwordBytes(password)});
    for (std::size_t i = 0; i < spinCount; ++i)
        h = digest(keyHash, {le32(std::uint32_t(i)), h});
    // Each purpose hashes h with its own fixed 8-byte block. The digest is then truncated to
    // keyBytes or padded with 0x36; for example, a 20-byte SHA-1 digest grows to 32 bytes for a
    // 256-bit key.
    const auto keyFor = [&](std::initializer_list<std::uint8_t> block) {
        const Bytes b(block);
        return fit(digest(keyHash, {h, b}), keyBytes, 0x36);
    };
    const View iv = head(keySalt, keyBlock);
    const Bytes input = aesDecrypt(keyFor({0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79}), iv, hashInput, true);
    const Bytes value = aesDecrypt(keyFor({0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e}), iv, hashValue, true);
    // The decrypted input is cut to the salt's length before hashing, because decryption leaves it
    // padded to whole blocks. For the same reason the value is compared only by its prefix.
    const Bytes expected = digest(keyHash, {head(input, keySalt.size())});
    if (value.size() < expected.size() || !std::equal(expected.begin(), expected.end(), value.begin()))
        return std::nullopt;
    // The package's own key is decrypted only after the password verifies. It is then cut to
    // keyData's keyBits/8.
    Bytes secret = aesDecrypt(keyFor({0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6}), iv, keyValue, true);
    if (secret.size() < dataKeyBytes)
        damaged("secret key too short");
    secret.resize(dataKeyBytes);

    if (package.size() < 8)
        damaged("encrypted package too short");
    // The first 8 bytes hold the plain size, and the ciphertext follows.
    const std::uint64_t size = le::get64(package.data());
    const View body = package.subspan(8);
    if (size > body.size())
        damaged("encrypted package shorter than it claims");
    Bytes out;
    out.reserve(body.size());
    // Splits the body into 4,096-byte segments, each decrypted with its own IV: hash(dataSalt ||
    // le32(segment)) fitted to the block size. A 10,000-byte body gives segments 0, 1 and 2 of
    // 4,096, 4,096 and 1,808 bytes.
    for (std::size_t at = 0, segment = 0; at < body.size(); at += 4096, ++segment) {
        const View part = body.subspan(at, std::min<std::size_t>(4096, body.size() - at));
        const Bytes segmentIv = fit(digest(dataHash, {dataSalt, le32(std::uint32_t(segment))}), dataBlock, 0x36);
        const Bytes plain = aesDecrypt(secret, segmentIv, part, true);
        out.insert(out.end(), plain.begin(), plain.end());
    }
    // Drops the block padding beyond the declared size.
    out.resize(std::size_t(size));
    return out;
}

std::optional<Bytes> decryptStandard(View info, View package, std::u16string_view password)
{
    // After the version: flags, header size, header, verifier.
    if (info.size() < 12)
        damaged("EncryptionInfo too short");
    // The layout is version (4 bytes), flags (4), the header size at 8 and the header at 12. The
    // verifier block comes next and ends with a 32-byte encrypted hash.
    const std::size_t headerSize = le::get32(info.data() + 8);
    if (headerSize < 32 || info.size() < 12 + headerSize + 4 + 16 + 16 + 4 + 32)
        damaged("EncryptionInfo too short");
    const std::uint8_t* header = info.data() + 12;
    // The algorithm id sits 8 bytes into the header and the key size in bits at 16. Only the three
    // ids listed are taken as AES.
    const std::uint32_t algorithm = le::get32(header + 8);
    if (algorithm != 0x660E && algorithm != 0x660F && algorithm != 0x6610)
        unsupported("a cipher other than AES");
    const std::size_t keyBytes = le::get32(header + 16) / 8;
    const View verifier = info.subspan(12 + headerSize);
    if (le::get32(verifier.data()) != 16)
        damaged("salt size");
    const View salt = verifier.subspan(4, 16);

    // The derivation is fixed: 50,000 SHA-1 rounds over salt and password, then one more hash with
    // block number 0.
    Bytes h = digest(EVP_sha1(), {salt, passwordBytes(password)});
    for (std::uint32_t i = 0; i < 50000; ++i)
        h = digest(EVP_sha1(), {le32(i), h});
    h = digest(EVP_sha1(), {h, le32(0)});
    // XORs the 20-byte hash into the start of two 64-byte buffers filled with 0x36 and 0x5c. The
    // SHA-1 digests of the two buffers, joined, give 40 bytes, which are cut to keyBytes, for
    // example 16 for a 128-bit key.
    Bytes b1(64, 0x36), b2(64, 0x5c);
    for (std::size_t i = 0; i < h.size(); ++i) {
        b1[i] ^= h[i];
        b2[i] ^= h[i];
    }
    Bytes key = digest(EVP_sha1(), {b1});
    const Bytes x2 = digest(EVP_sha1(), {b2});
    key.insert(key.end(), x2.begin(), x2.end());
    key.resize(keyBytes);

    // Standard encryption uses ECB, so no IV is passed. The 32-byte hash field decrypts to SHA-1's
    // 20 bytes plus padding, and only that prefix is compared.
    const Bytes plainVerifier = aesDecrypt(key, {}, verifier.subspan(20, 16), false);
    const Bytes plainHash = aesDecrypt(key, {}, verifier.subspan(40, 32), false);
    const Bytes expected = digest(EVP_sha1(), {plainVerifier});
    if (!std::equal(expected.begin(), expected.end(), plainHash.begin()))
        return std::nullopt;

    if (package.size() < 8)
        damaged("encrypted package too short");
    const std::uint64_t size = le::get64(package.data());
    View body = package.subspan(8);
    // Trailing bytes that do not fill a whole block are dropped before decryption, so ECB sees
    // only full blocks.
    body = body.first(body.size() - body.size() % 16);
    if (size > body.size())
        damaged("encrypted package shorter than it claims");
    Bytes out = aesDecrypt(key, {}, body, false);
    out.resize(std::size_t(size));
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>> decryptPackage(const std::vector<std::uint8_t>& encryptionInfo,
                                                        const std::vector<std::uint8_t>& encryptedPackage,
                                                        std::u16string_view password)
{
    // Version 4.4 means that everything after the first 8 bytes is an XML descriptor. Minor 2 with
    // major 2 to 4 selects the binary standard header, and any other version throws Encrypted.
    if (encryptionInfo.size() < 8)
        damaged("EncryptionInfo too short");
    const std::uint16_t major = le::get16(encryptionInfo.data());
    const std::uint16_t minor = le::get16(encryptionInfo.data() + 2);
    if (major == 4 && minor == 4) {
        const std::string xml(encryptionInfo.begin() + 8, encryptionInfo.end());
        return decryptAgile(xml, encryptedPackage, password);
    }
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return decryptStandard(encryptionInfo, encryptedPackage, password);
    unsupported("an unknown method (version " + std::to_string(major) + "." + std::to_string(minor) + ")");
}

} // namespace sheet::io::crypto
