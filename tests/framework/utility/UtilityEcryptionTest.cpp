// Digests against published vectors (RFC 1321, RFC 4231), Base64 against RFC 4648 and
// malformed text, gzip and Brotli round trips checked against the plain libraries, and
// damaged input.

#include "TestFiles.h"
#include "TestRuntime.h"
#include "framework/utility/UtilityEcryption.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace VeskoFramework {
namespace {

namespace E = Utility::Ecryption;
using Bytes = std::vector<uint8_t>;

Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::string AsText(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
Bytes AsBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Texts every codec must carry unchanged: empty, ASCII, CJK with an emoji, and one long
// enough to cross many 4096-byte blocks.
std::vector<std::string> Texts() {
    std::string longText;
    for (int i = 0; i < 3000; ++i) longText += "第" + std::to_string(i) + "关：金币+5，弹药 SmallBullet；";
    return {"",
            "a",
            "hello world",
            "中文测试，你好世界🎮",
            "{\"code\":200,\"msg\":\"成功\",\"data\":[1,2,3]}",
            std::string("nul\0inside", 10),
            longText};
}

class UtilityEcryption : public ::testing::Test {
protected:
    engine::Runtime rt_{vesko::test::QuietOptions()};
    engine::LogCapture cap_{rt_.log()};
};

TEST_F(UtilityEcryption, Md5KnownAnswers) {
    const struct {
        std::string text, hex;
    } cases[] = {
        // RFC 1321, appendix A.5
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // UTF-8 bytes of the text
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(E::MD5HashString(c.text), c.hex);
        const Bytes bytes = AsBytes(c.text);
        EXPECT_EQ(E::MD5HashBytes(bytes), c.hex);
        EXPECT_EQ(E::MD5HashBytes(&bytes), c.hex);
    }
    EXPECT_EQ(E::MD5HashBytes(nullptr), "");
    EXPECT_THAT(E::MD5HashString("any text at all"), ::testing::MatchesRegex("[0-9a-f]{32}"));
}

TEST_F(UtilityEcryption, Md5OfFiles) {
    const auto dir = vesko::test::TempDir("vesko-md5");
    const auto small = dir / "abc.txt";
    std::ofstream(small, std::ios::binary) << "abc";
    // Bigger than the read buffer, and not a multiple of it.
    std::string big;
    for (int i = 0; i < 200001; ++i) big += static_cast<char>(i * 31 % 251);
    const auto bigFile = dir / "big.bin";
    std::ofstream(bigFile, std::ios::binary) << big;

    EXPECT_EQ(E::MD5HashFile(small), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(E::MD5HashFile(bigFile), E::MD5HashString(big));
    {
        // Readable while another handle holds it open.
        std::ifstream other(bigFile, std::ios::binary);
        EXPECT_EQ(E::MD5HashFile(bigFile), E::MD5HashString(big));
    }
    EXPECT_TRUE(cap_.Entries().empty());

    const auto missing = dir / "missing.txt";
    EXPECT_EQ(E::MD5HashFile(missing), "");
    EXPECT_EQ(E::MD5HashFile(dir), "");  // a directory opens but cannot be read
    const auto entries = cap_.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "VK.File is Error:" + missing.string());
    EXPECT_EQ(entries[1].message, "VK.File is Error:" + dir.string());
    std::filesystem::remove_all(dir);
}

TEST_F(UtilityEcryption, HmacSha256KnownAnswers) {
    const std::string key131(131, '\xaa');
    const struct {
        std::string key, data, hex;
    } cases[] = {
        // RFC 4231 test cases 1, 2, 3, 4, 6 and 7
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {AsText(FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819")), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {key131, "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {key131,
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        // An empty key and message are valid too.
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(E::Sha256Hmac(c.data, c.key), c.hex);
    }
}

TEST_F(UtilityEcryption, Base64Rfc4648Vectors) {
    const struct {
        std::string text, base64;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"中文", "5Lit5paH"},
        {"\xfb\xff", "+/8="},  // the two non-alphanumeric symbols
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(E::Base64Encrypt(c.text), c.base64);
        EXPECT_EQ(E::FromBase64(c.base64), AsBytes(c.text));
    }
    for (const std::string& t : Texts()) EXPECT_EQ(E::Base64Decrypt(E::Base64Encrypt(t)), t);
    // Line breaks and spaces between groups are skipped.
    EXPECT_EQ(E::Base64Decrypt("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(E::Base64Decrypt(" Zg== "), "f");
    // Bytes that are not UTF-8 come back as U+FFFD.
    EXPECT_EQ(E::Base64Decrypt("/w=="), "\xEF\xBF\xBD");
    EXPECT_EQ(E::Base64Decrypt("5Lit5pY="), "中\xEF\xBF\xBD");  // 文 cut after two of its bytes
}

TEST_F(UtilityEcryption, Base64RejectsMalformedText) {
    const char* bad[] = {
        "Zg=",       // not a whole group
        "Zg",        // missing padding
        "Zm9vY",     // one character over
        "Z===",      // too much padding
        "====",      //
        "=Zg=",      // padding first
        "Zg=a",      // data inside the padding
        "Zg==Zg==",  // data after the end
        "Zm9v!mFy",  // outside the alphabet
        "Zm9v-_==",  // the URL-safe alphabet is another encoding
        "Zh==",      // stray bits: "Zg==" is the one spelling of "f"
        "Zm9=",      // stray bits: "Zm8=" is the one spelling of "fo"
        "Zm9v\xc3\xa9",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(E::Base64Decrypt(text), std::invalid_argument);
        EXPECT_EQ(E::GzipDecrypt(std::string_view(text)), "");
        EXPECT_EQ(E::DecompressBrotliString(text), "");
    }
    try {
        E::Base64Decrypt("Zm9v!mFy");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("not valid Base64"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("offset 4"));
    }
}

TEST_F(UtilityEcryption, Utf8DecodingReplacesEachIllFormedSubpart) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"plain", "plain"},
        {"中文🎮é", "中文🎮é"},
        {"\xff", R},
        {"a\x80z", "a" + R + "z"},
        {"\xC0\xAF", R + R},                  // overlong lead
        {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},          // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // beyond U+10FFFF
        {"\xE4\xB8", R},                      // cut short at the end
        {"\xE4\xB8"
         "A",
         R + "A"},  // cut short before a letter
        {"\xF0\x9F\x8E", R},
        {"\xF0\x9F\x8E\xAE\xF0", "🎮" + R},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(E::DecodeUtf8(AsBytes(c.bytes)), c.text);
    }
}

TEST_F(UtilityEcryption, GzipRoundTripsAndIsPlainGzip) {
    const auto file = vesko::test::TempDir("vesko-gzip") / "stream.gz";
    for (const std::string& t : Texts()) {
        SCOPED_TRACE(t.substr(0, 40));
        EXPECT_EQ(E::GzipDecrypt(E::GzipEncrypt(t)), t);
        const Bytes gz = E::GzipEncryptByte(t);
        EXPECT_EQ(E::GzipDecrypt(gz), t);
        ASSERT_GE(gz.size(), 18u);
        EXPECT_EQ(gz[0], 0x1f);
        EXPECT_EQ(gz[1], 0x8b);
        EXPECT_EQ(gz[2], 8);  // deflate
        EXPECT_EQ(E::FromBase64(E::GzipEncrypt(t)), gz);
        // zlib's own gzip file reader takes the stream as it is.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(gz.data()), gz.size());
        gzFile in = gzopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string plain;
        char buf[8192];
        int n;
        while ((n = gzread(in, buf, sizeof buf)) > 0) plain.append(buf, n);
        EXPECT_EQ(n, 0);
        gzclose(in);
        EXPECT_EQ(plain, t);
    }
    std::filesystem::remove(file);
}

TEST_F(UtilityEcryption, GzipReadsStreamsFromOtherWriters) {
    // Written by another gzip implementation: "hello", and two members "ab" + "cd".
    EXPECT_EQ(E::GzipDecrypt(FromHex("1f8b0800000000000203cb48cdc9c9070086a6103605000000")), "hello");
    EXPECT_EQ(E::GzipDecrypt(FromHex("1f8b08000000000002034b4c02006d48839e02000000"
                                     "1f8b08000000000002034b4e0100da8fd64502000000")),
              "abcd");
    // Invalid UTF-8 inside a good stream is no error.
    EXPECT_EQ(E::GzipDecrypt(E::GzipEncryptByte("ok\xff")), "ok\xEF\xBF\xBD");
}

TEST_F(UtilityEcryption, DamagedGzipGivesEmptyTextQuietly) {
    const std::string text = Texts().back();
    const Bytes gz = E::GzipEncryptByte(text);
    Bytes flipped = gz;
    flipped[gz.size() / 2] ^= 0x55;
    Bytes badCrc = gz;
    badCrc[gz.size() - 6] ^= 1;
    Bytes trailing = gz;
    trailing.push_back(0x42);
    Bytes zlibStream(compressBound(5));
    uLongf zlibLen = zlibStream.size();
    ASSERT_EQ(compress(zlibStream.data(), &zlibLen, reinterpret_cast<const Bytef*>("hello"), 5), Z_OK);
    zlibStream.resize(zlibLen);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", Bytes(gz.begin(), gz.begin() + 10)},
        {"truncated by one byte", Bytes(gz.begin(), gz.end() - 1)},
        {"truncated in the middle", Bytes(gz.begin(), gz.begin() + gz.size() / 2)},
        {"a flipped byte", flipped},
        {"a wrong checksum", badCrc},
        {"trailing garbage", trailing},
        {"a zlib stream", zlibStream},
        {"plain text", AsBytes("not compressed at all")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(E::GzipDecrypt(c.bytes), "");
        EXPECT_EQ(E::GzipDecrypt(std::string_view(E::ToBase64(c.bytes))), "");
    }
    EXPECT_EQ(E::GzipDecrypt(std::string_view("not base64 at all!")), "");
    EXPECT_TRUE(cap_.Entries().empty());
}

TEST_F(UtilityEcryption, BrotliRoundTripsAndIsPlainBrotli) {
    for (const std::string& t : Texts()) {
        SCOPED_TRACE(t.substr(0, 40));
        const std::string packed = E::CompressBrotliString(t);
        EXPECT_EQ(E::DecompressBrotliString(packed), t);
        // The library's one-shot decoder reads it.
        const Bytes stream = E::FromBase64(packed);
        std::string plain(t.size() + 16, '\0');
        size_t plainLen = plain.size();
        ASSERT_EQ(BrotliDecoderDecompress(stream.size(), stream.data(), &plainLen,
                                          reinterpret_cast<uint8_t*>(plain.data())),
                  BROTLI_DECODER_RESULT_SUCCESS);
        plain.resize(plainLen);
        EXPECT_EQ(plain, t);
        // And a stream written with other settings decodes too.
        Bytes other(BrotliEncoderMaxCompressedSize(t.size()) + 16);
        size_t otherLen = other.size();
        ASSERT_TRUE(BrotliEncoderCompress(11, 16, BROTLI_MODE_GENERIC, t.size(),
                                          reinterpret_cast<const uint8_t*>(t.data()), &otherLen,
                                          other.data()));
        other.resize(otherLen);
        EXPECT_EQ(E::DecompressBrotliString(E::ToBase64(other)), t);
    }
}

TEST_F(UtilityEcryption, DamagedBrotliGivesEmptyTextQuietly) {
    const Bytes stream = E::FromBase64(E::CompressBrotliString(Texts().back()));
    Bytes trailing = stream;
    trailing.push_back(0);
    Bytes flipped = stream;
    flipped[stream.size() / 3] ^= 0xA5;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated by one byte", Bytes(stream.begin(), stream.end() - 1)},
        {"truncated in the middle", Bytes(stream.begin(), stream.begin() + stream.size() / 2)},
        {"trailing bytes", trailing},
        {"garbage", AsBytes("\xff\xff\xff\xff garbage")},
        {"a gzip stream", E::GzipEncryptByte("hello")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(E::DecompressBrotliString(E::ToBase64(c.bytes)), "");
    }
    // A flipped byte either breaks the stream or changes the text; it never passes as the
    // original.
    EXPECT_NE(E::DecompressBrotliString(E::ToBase64(flipped)), Texts().back());
    EXPECT_EQ(E::DecompressBrotliString("%%%"), "");
    EXPECT_TRUE(cap_.Entries().empty());
}

// Archives that decode to more than the limit (by default 64 MiB, far above what the game
// writes) fail as damaged ones do, instead of taking all memory.
TEST_F(UtilityEcryption, DecodersStopAtTheirOutputLimit) {
    const std::string text = "hello, limited world";
    const std::string gz = E::GzipEncrypt(text);
    const std::string br = E::CompressBrotliString(text);
    EXPECT_EQ(E::GzipDecrypt(std::string_view(gz), text.size()), text) << "exactly the limit";
    EXPECT_EQ(E::GzipDecrypt(std::string_view(gz), text.size() - 1), "");
    EXPECT_EQ(E::GzipDecrypt(std::span<const uint8_t>(E::FromBase64(gz)), text.size() - 1), "");
    EXPECT_EQ(E::DecompressBrotliString(br, text.size()), text);
    EXPECT_EQ(E::DecompressBrotliString(br, text.size() - 1), "");

    // Bombs one byte over the default: a few kilobytes that would expand to 64 MiB + 1.
    // gzip: one 1 MiB member repeated (members are read as one stream), then one byte more.
    const Bytes mib = E::GzipEncryptByte(std::string(size_t{1} << 20, 'a'));
    Bytes gzBomb;
    for (size_t i = 0; i < (E::kMaxDecodedBytes >> 20); ++i)
        gzBomb.insert(gzBomb.end(), mib.begin(), mib.end());
    const Bytes one = E::GzipEncryptByte("a");
    gzBomb.insert(gzBomb.end(), one.begin(), one.end());
    EXPECT_LT(gzBomb.size(), 100000u);
    EXPECT_EQ(E::GzipDecrypt(std::span<const uint8_t>(gzBomb)), "");
    // Brotli: the library's fastest setting on 64 MiB + 1 of one letter.
    const std::string big(E::kMaxDecodedBytes + 1, 'a');
    Bytes brBomb(size_t{1} << 20);
    size_t brLen = brBomb.size();
    ASSERT_TRUE(BrotliEncoderCompress(1, 22, BROTLI_MODE_GENERIC, big.size(),
                                      reinterpret_cast<const uint8_t*>(big.data()), &brLen, brBomb.data()));
    brBomb.resize(brLen);
    EXPECT_EQ(E::DecompressBrotliString(E::ToBase64(brBomb)), "");
    EXPECT_TRUE(cap_.Entries().empty());
}

}  // namespace
}  // namespace VeskoFramework
