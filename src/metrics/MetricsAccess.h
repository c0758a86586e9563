#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarvik {

// The digest a request's token is compared with: the bytes of a token stored as "sha256:"
// and 64 hexadecimal digits, else the SHA-256 digest of the token itself, without the blanks
// around it. Empty for no token, a blank one included.
QByteArray TokenDigest(const QString& token);

// Whether a request that brought this Authorization header (empty: none) is answered, by a
// server whose token has the given digest (empty: no token, and every request is). The token
// comes as a bearer token or as the password of Basic authentication, with any user name.
bool GrantsAccess(QByteArrayView authorization, const QByteArray& tokenDigest);

} // namespace tarvik
