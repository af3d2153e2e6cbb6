#include "launcher/PasswordProtection.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "launcher/LauncherFiles.h"
#include "launcher/LauncherMessageBox.h"

namespace Vestibule {

namespace {

constexpr size_t kProtectionKeySize = 32;
constexpr size_t kProtectionNonceSize = 12;
constexpr size_t kProtectionTagSize = 16;
constexpr char kProtectionMagic[4] = {'V', 'P', 'W', '1'};
// Binds a blob to its use, so that it cannot be passed off as another protected value.
constexpr char kProtectionContext[] = "Settings.dat account password";

struct ProtectionKey {
  uint8_t bytes[kProtectionKeySize] = {};
  ~ProtectionKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Reads the key when the file is a regular file of the current user that nobody else may read.
bool ProtectionReadKey(const std::string& keyFile, ProtectionKey& key) {
  // O_NONBLOCK keeps a FIFO in the key's place from hanging the open; fstat refuses it below.
  const int fd = ::open(keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kProtectionKeySize);
  if (ok) {
    size_t got = 0;
    while (got < kProtectionKeySize) {
      const ssize_t n = ::read(fd, key.bytes + got, kProtectionKeySize - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == kProtectionKeySize;
  }
  ::close(fd);
  return ok;
}

bool ProtectionMakeKey(const std::string& keyFile, ProtectionKey& key) {
  if (RAND_bytes(key.bytes, static_cast<int>(kProtectionKeySize)) != 1) return false;
  // An unfit file is replaced; a new file is created with the owner's permissions only.
  ::unlink(keyFile.c_str());
  return WriteLauncherFileAtomically(keyFile, key.bytes, kProtectionKeySize, 0600);
}

struct ProtectionCipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

bool ProtectUserData(const std::string& keyFile, const uint8_t* data, size_t size,
                     std::vector<uint8_t>& blob) {
  blob.clear();
  if (data == nullptr || size == 0 || size > 4096) return false;
  ProtectionKey key;
  if (!ProtectionReadKey(keyFile, key)) {
    if (::access(keyFile.c_str(), F_OK) == 0) {
      LauncherLog().Warning("%s is not a private key file; making a new one", keyFile.c_str());
    }
    if (!ProtectionMakeKey(keyFile, key)) {
      LauncherLog().Warning("%s cannot be written", keyFile.c_str());
      return false;
    }
  }
  uint8_t nonce[kProtectionNonceSize];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return false;

  std::unique_ptr<EVP_CIPHER_CTX, ProtectionCipherFree> ctx(EVP_CIPHER_CTX_new());
  std::vector<uint8_t> out(sizeof kProtectionMagic + kProtectionNonceSize + size + kProtectionTagSize);
  std::memcpy(out.data(), kProtectionMagic, sizeof kProtectionMagic);
  std::memcpy(out.data() + sizeof kProtectionMagic, nonce, sizeof nonce);
  uint8_t* cipher = out.data() + sizeof kProtectionMagic + kProtectionNonceSize;
  int len = 0;
  int finalLen = 0;
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kProtectionNonceSize, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                        reinterpret_cast<const unsigned char*>(kProtectionContext),
                        sizeof kProtectionContext - 1) == 1 &&
      EVP_EncryptUpdate(ctx.get(), cipher, &len, data, static_cast<int>(size)) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), cipher + len, &finalLen) == 1 &&
      static_cast<size_t>(len + finalLen) == size &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kProtectionTagSize, cipher + size) == 1;
  if (!ok) return false;
  blob = std::move(out);
  return true;
}

bool UnprotectUserData(const std::string& keyFile, const uint8_t* blob, size_t size,
                       std::vector<uint8_t>& data) {
  data.clear();
  const size_t overhead = sizeof kProtectionMagic + kProtectionNonceSize + kProtectionTagSize;
  if (blob == nullptr || size <= overhead ||
      std::memcmp(blob, kProtectionMagic, sizeof kProtectionMagic) != 0) {
    return false;
  }
  ProtectionKey key;
  if (!ProtectionReadKey(keyFile, key)) return false;
  const uint8_t* nonce = blob + sizeof kProtectionMagic;
  const uint8_t* cipher = nonce + kProtectionNonceSize;
  const size_t cipherSize = size - overhead;
  uint8_t tag[kProtectionTagSize];
  std::memcpy(tag, cipher + cipherSize, sizeof tag);

  std::unique_ptr<EVP_CIPHER_CTX, ProtectionCipherFree> ctx(EVP_CIPHER_CTX_new());
  std::vector<uint8_t> out(cipherSize);
  int len = 0;
  int finalLen = 0;
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kProtectionNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                        reinterpret_cast<const unsigned char*>(kProtectionContext),
                        sizeof kProtectionContext - 1) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out.data(), &len, cipher, static_cast<int>(cipherSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kProtectionTagSize, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &finalLen) == 1 &&
      static_cast<size_t>(len + finalLen) == cipherSize;
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    return false;
  }
  data = std::move(out);
  return true;
}

}  // namespace Vestibule
