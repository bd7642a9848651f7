#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// multipart/form-data bodies: text fields first, then one file part per entry of `files`
// (field name -> file path), sent under the file's own name.
namespace MultipartForm {
QByteArray newBoundary();
QByteArray contentType(const QByteArray &boundary);
// Nothing when a file cannot be read.
std::optional<QByteArray> body(const QVariantMap &form, const QVariantMap &files, const QByteArray &boundary);
}
