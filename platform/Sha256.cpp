/*
 * Computes SHA-256 through an OpenSSL EVP context that each object owns. The constructor creates
 * and initialises the context, addData feeds it bytes, and result finishes a copy so hashing can
 * continue. Any failure to allocate or initialise throws std::bad_alloc.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <new>

namespace corvane {

namespace {
// context_ is held untyped, and this gives it back its EVP type for each OpenSSL call.
EVP_MD_CTX* ctx(void* p) { return static_cast<EVP_MD_CTX*>(p); }
}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(ctx(context_), EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx(context_));
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx(context_)); }

void Sha256::addData(QByteArrayView data) {
    if (!data.isEmpty()) EVP_DigestUpdate(ctx(context_), data.data(), size_t(data.size()));
}

QByteArray Sha256::result() const {
    // Finished on a copy, so that the running digest goes on.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool done = copy && EVP_MD_CTX_copy_ex(copy, ctx(context_)) == 1 && EVP_DigestFinal_ex(copy, digest, &size) == 1;
    EVP_MD_CTX_free(copy);
    if (!done) throw std::bad_alloc();
    return QByteArray(reinterpret_cast<const char*>(digest), int(size));
}

QByteArray Sha256::hash(QByteArrayView data) {
    Sha256 h;
    h.addData(data);
    return h.result();
}

}  // namespace corvane
