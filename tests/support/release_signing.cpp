#include "release_signing.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "services/signature/release_signature.h"

namespace larkbay::test {
namespace {

namespace fs = std::filesystem;

bool ReadBytes(const fs::path& file, std::string& bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

const std::string& DemoKeyPem() {
  static const std::string pem = [] {
    std::string text;
    const char* path = std::getenv("LARKBAY_DEMO_KEY_FILE");
    if (path == nullptr || !ReadBytes(path, text)) text.clear();
    return text;
  }();
  return pem;
}

const std::string_view kOtherKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEINc3itfeHP4Wayvib7pApCIQ71ruX+5i0nwH+HBabBdh\n"
    "-----END PRIVATE KEY-----\n";

std::string SignatureOf(std::string_view bytes, std::string_view keyPem) {
  return SignDetached(bytes, keyPem);
}

bool SignBeside(const fs::path& file, std::string_view keyPem) {
  std::string bytes;
  if (!ReadBytes(file, bytes)) return false;
  const std::string signature = SignDetached(bytes, keyPem);
  if (signature.empty()) return false;
  std::ofstream out(file.string() + std::string(kSignatureSuffix), std::ios::binary | std::ios::trunc);
  out.write(signature.data(), static_cast<std::streamsize>(signature.size()));
  return static_cast<bool>(out);
}

bool SignFolder(const fs::path& folder) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file() || entry.path().string().ends_with(kSignatureSuffix)) continue;
    if (!SignBeside(entry.path())) return false;
  }
  return !ec;
}

}  // namespace larkbay::test
