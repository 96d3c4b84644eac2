// The SHA-256 every stored hash was made with: the standard digest, whether the data come in
// one piece or many, and read again while more is added.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "Sha256.h"

using corvane::Sha256;

TEST(Sha256, IsTheStandardDigestInOnePieceOrMany) {
    QByteArray large;
    for (int i = 0; large.size() < (1 << 20) + 37; ++i) large += "fila " + QByteArray::number(i) + "\x1d";
    const QByteArray texts[] = {QByteArray(), QByteArray("abc"), QByteArray("Jos\xc3\xa9 P\xc3\xa9rez"), large};
    for (const QByteArray& text : texts) {
        const QByteArray standard = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
        EXPECT_EQ(Sha256::hash(text), standard) << text.size();
        for (const qsizetype piece : {qsizetype(1), qsizetype(63), qsizetype(64), qsizetype(4096)}) {
            Sha256 h;
            for (qsizetype at = 0; at < text.size(); at += piece) {
                h.addData(QByteArrayView(text).sliced(at, qMin(piece, text.size() - at)));
                // Reading the digest midway leaves the running one as it was.
                if (at == 0) EXPECT_EQ(h.result(), QCryptographicHash::hash(text.left(piece), QCryptographicHash::Sha256));
            }
            EXPECT_EQ(h.result(), standard) << text.size() << " in pieces of " << piece;
        }
    }
    EXPECT_EQ(Sha256::hash("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
