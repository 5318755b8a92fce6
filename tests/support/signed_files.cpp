#include "signed_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/file_system.h"
#include "server_process.h"
#include "services/signature/release_signature.h"

namespace larkbay::test {

const std::string& DemoKeyPem() {
  static const std::string pem = [] {
    std::string text;
    const char* path = std::getenv("LARKBAY_DEMO_KEY_FILE");
    if (path == nullptr || !ReadWholeFile(path, text)) ADD_FAILURE() << "no demo key file";
    return text;
  }();
  return pem;
}

const std::string_view kOtherKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEINc3itfeHP4Wayvib7pApCIQ71ruX+5i0nwH+HBabBdh\n"
    "-----END PRIVATE KEY-----\n";

void WriteSigned(const std::filesystem::path& file, std::string_view bytes) {
  WriteFile(file, bytes);
  const std::string signature = SignDetached(bytes, DemoKeyPem());
  EXPECT_FALSE(signature.empty()) << "the demo key signs";
  WriteFile(file.string() + std::string(kSignatureSuffix), signature);
}

}  // namespace larkbay::test
