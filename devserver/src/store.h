// The database: schema and the sample data of a first start.
#pragma once

#include <cstdint>

#include "db.h"

namespace devserver {

struct Options;

void createSchema(sql::Db& db);
bool isSeeded(sql::Db& db);
// Users, video types, videos, likes, follows, comments, notices, areas and the fixed lists, spread over
// the 40 days before `now`. Deterministic, so that tests can rely on the sample ids.
void seedSampleData(sql::Db& db, const Options& options, std::int64_t now);

}  // namespace devserver
