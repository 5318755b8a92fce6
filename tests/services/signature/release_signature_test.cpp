#include "services/signature/release_signature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file_system.h"

namespace larkbay {
namespace {

std::string DemoKeyPem() {
  std::string pem;
  const char* path = std::getenv("LARKBAY_DEMO_KEY_FILE");
  if (path == nullptr || !ReadWholeFile(path, pem)) ADD_FAILURE() << "no demo key file";
  return pem;
}

// A second key, so that "signed by someone else" can be shown.
constexpr std::string_view kOtherKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEINc3itfeHP4Wayvib7pApCIQ71ruX+5i0nwH+HBabBdh\n"
    "-----END PRIVATE KEY-----\n";

TEST(ReleaseSignature, TheDemoKeySignsWhatThisBuildTrustsByDefault) {
  const std::string pem = DemoKeyPem();
  EXPECT_EQ(PublicKeyOf(pem), ReleaseKey());
  EXPECT_TRUE(ReleaseKeyIsDemoKey());
  const std::string program = "#!/bin/sh\necho new program\n";
  const std::string signature = SignDetached(program, pem);
  ASSERT_FALSE(signature.empty());
  EXPECT_TRUE(VerifyReleaseSignature(program, signature));
  EXPECT_TRUE(VerifyReleaseSignature("", SignDetached("", pem)));
}

TEST(ReleaseSignature, RefusesEveryOtherFileKeyOrText) {
  const std::string pem = DemoKeyPem();
  const std::string file(100'000, 'x');
  const std::string good = SignDetached(file, pem);
  std::string flipped = good;
  flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
  std::string changedFile = file;
  changedFile[99'999] = 'y';
  const struct {
    const char* what;
    std::string bytes;
    std::string signature;
  } cases[] = {
      {"one byte of the file changed", changedFile, good},
      {"the file cut short", file.substr(0, 99'999), good},
      {"one letter of the signature changed", file, flipped},
      {"signed by another key", file, SignDetached(file, kOtherKeyPem)},
      {"no signature", file, ""},
      {"a signature cut short", file, good.substr(0, 40)},
      {"Base64 with stray characters", file, good.substr(0, 10) + "!" + good.substr(10)},
      {"an HTML error page", file, "<html><body>404 Not Found</body></html>"},
      {"the file's MD5 instead", file, "9dd4e461268c8034f5c8564e155c67a6"},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(VerifyReleaseSignature(c.bytes, c.signature)) << c.what;
  EXPECT_TRUE(VerifyReleaseSignature(file, "  " + good + "\r\n")) << "white space around it";
  EXPECT_FALSE(VerifyDetachedSignature(file, good, PublicKeyOf(kOtherKeyPem)));
  EXPECT_FALSE(VerifyDetachedSignature(file, good, "not a key"));
}

TEST(ReleaseSignature, OnlyEd25519PrivateKeysSign) {
  EXPECT_EQ(SignDetached("x", "no key at all"), "");
  EXPECT_EQ(PublicKeyOf(""), "");
  EXPECT_NE(PublicKeyOf(kOtherKeyPem), ReleaseKey());
}

}  // namespace
}  // namespace larkbay
