/*
 * Writes one warning line to Qt's message log under a category.
 */
#include "base/Log.h"

#include <QMessageLogger>

void LogWarning(const char* category, std::string_view text) {
    QMessageLogger(nullptr, 0, nullptr, category).warning("%.*s", static_cast<int>(text.size()), text.data());
}
