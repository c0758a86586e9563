#include "metrics/MetricsAccess.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace tarvik {

namespace {

QByteArray Digest(QByteArrayView secret) {
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
}

// Compares digests of equal length in time that does not depend on where they differ.
bool SameDigest(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

QByteArray TokenDigest(const QString& token) {
    // Blanks around the token are no part of it: a header's value cannot carry them.
    const QString text = token.trimmed();
    if (text.isEmpty())
        return {};
    static const QRegularExpression digest(QStringLiteral("^sha256:([0-9a-fA-F]{64})$"));
    const QRegularExpressionMatch match = digest.match(text);
    if (match.hasMatch())
        return QByteArray::fromHex(match.captured(1).toLatin1());
    return Digest(text.toUtf8());
}

bool GrantsAccess(QByteArrayView authorization, const QByteArray& tokenDigest) {
    if (tokenDigest.isEmpty())
        return true;
    const QByteArray header = authorization.toByteArray();
    const qsizetype space = header.indexOf(' ');
    if (space < 0)
        return false;
    const QByteArray scheme = header.left(space).toLower();
    const QByteArray credentials = header.mid(space + 1).trimmed();
    if (scheme == "bearer")
        return SameDigest(Digest(credentials), tokenDigest);
    if (scheme == "basic") {
        const auto decoded =
            QByteArray::fromBase64Encoding(credentials, QByteArray::AbortOnBase64DecodingErrors);
        const qsizetype colon = decoded.decoded.indexOf(':');
        // Any user name: the token is the password.
        return decoded && colon >= 0 &&
               SameDigest(Digest(decoded.decoded.mid(colon + 1)), tokenDigest);
    }
    return false;
}

} // namespace tarvik
