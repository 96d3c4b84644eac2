#pragma once
// SHA-256 by libcrypto's digest, which uses the processor's hashing instructions where it has
// them: several times faster than a portable one for a run that hashes thousands of files or
// records. The digest is the standard one, byte for byte.
#include <QByteArray>
#include <QByteArrayView>

#include "platform_export.h"

namespace corvane {

class PLATFORM_EXPORT Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // The digest of what was added so far (32 bytes); more may be added afterwards.
    QByteArray result() const;

    static QByteArray hash(QByteArrayView data);

private:
    void* context_;  // EVP_MD_CTX
};

}  // namespace corvane
