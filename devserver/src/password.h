// Salted password hashes: "pbkdf2-sha256$<rounds>$<salt hex>$<hash hex>".
#pragma once

#include <string>

namespace devserver {

std::string hashPassword(const std::string& password, int rounds);
bool verifyPassword(const std::string& password, const std::string& stored);

}  // namespace devserver
