/*
 * Builds the database's tables and indexes, and rewrites one table that older databases hold in
 * another form. createSchema runs every CREATE with IF NOT EXISTS inside one transaction, so
 * calling it on an existing database changes nothing but that rewrite. The rewrite copies the
 * analytics events into a table without a token column. After the commit it compacts the file and
 * empties the write-ahead log, so the removed values remain neither in free pages nor in the log.
 * isSeeded reads a marker row from the meta table.
 */
#include "store.h"

namespace devserver {

void createSchema(sql::Db& db) {
  // The creates and the analytics rewrite share this transaction, which the commit below ends.
  sql::Transaction tx(db);
  // An existing table keeps its columns, since IF NOT EXISTS skips the whole statement; a column
  // added to a definition reaches only new databases, which is why the analytics change is made by
  // hand below. The feedback and reports tables declare no references, so their rows are not
  // removed with a user or video. hot_snapshots allows one row per viewer and type, and hot_ranks
  // rows hang off their snapshot.
  db.exec(R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS areas(
  id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES areas(id), name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY,
  phone TEXT UNIQUE,
  pwd TEXT,
  wx_uid TEXT UNIQUE,
  nick_name TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  sex INTEGER NOT NULL DEFAULT 2,
  age INTEGER,
  signature TEXT NOT NULL DEFAULT '',
  city_id INTEGER REFERENCES areas(id),
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS video_types(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS videos(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  type_id INTEGER REFERENCES video_types(id),
  url TEXT NOT NULL,
  cover TEXT NOT NULL,
  description TEXT NOT NULL,
  nontag TEXT NOT NULL,
  cover_w INTEGER NOT NULL,
  cover_h INTEGER NOT NULL,
  duration INTEGER NOT NULL DEFAULT 0,
  size TEXT NOT NULL DEFAULT '',
  pixel TEXT NOT NULL DEFAULT '',
  public INTEGER NOT NULL DEFAULT 1,
  plays INTEGER NOT NULL DEFAULT 0,
  shares INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS videos_by_user ON videos(user_id, created);
CREATE INDEX IF NOT EXISTS videos_by_time ON videos(created);
CREATE TABLE IF NOT EXISTS video_labels(
  video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
  label TEXT NOT NULL,
  PRIMARY KEY(video_id, label));
CREATE INDEX IF NOT EXISTS labels_by_name ON video_labels(label);
CREATE TABLE IF NOT EXISTS video_likes(
  video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created INTEGER NOT NULL,
  PRIMARY KEY(video_id, user_id));
CREATE INDEX IF NOT EXISTS likes_by_user ON video_likes(user_id, created);
CREATE TABLE IF NOT EXISTS follows(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  guest_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created INTEGER NOT NULL,
  PRIMARY KEY(user_id, guest_id));
CREATE INDEX IF NOT EXISTS follows_by_guest ON follows(guest_id);
CREATE TABLE IF NOT EXISTS comments(
  id INTEGER PRIMARY KEY,
  video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  reply_user_id INTEGER,
  content TEXT NOT NULL,
  by_content TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS comments_by_video ON comments(video_id, created);
CREATE TABLE IF NOT EXISTS comment_likes(
  comment_id INTEGER NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created INTEGER NOT NULL,
  PRIMARY KEY(comment_id, user_id));
CREATE TABLE IF NOT EXISTS shares(
  id INTEGER PRIMARY KEY,
  video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
  user_id INTEGER,
  platform TEXT NOT NULL,
  created INTEGER NOT NULL);
-- kind: 1 comment, 2 video like, 3 @-mention, 4 comment like
CREATE TABLE IF NOT EXISTS notices(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  from_user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  video_id INTEGER REFERENCES videos(id) ON DELETE CASCADE,
  comment_id INTEGER REFERENCES comments(id) ON DELETE CASCADE,
  content TEXT NOT NULL DEFAULT '',
  my_content TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL,
  is_read INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS notices_by_user ON notices(user_id, kind, created);
CREATE TABLE IF NOT EXISTS sys_notices(
  id INTEGER PRIMARY KEY,
  user_id INTEGER REFERENCES users(id) ON DELETE CASCADE,
  content TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS feedback_types(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS feedback(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, type_id INTEGER NOT NULL,
  message TEXT NOT NULL, contact TEXT NOT NULL, created INTEGER NOT NULL);
-- kind: 1 video, 2 comment
CREATE TABLE IF NOT EXISTS report_reasons(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, kind INTEGER NOT NULL, video_id INTEGER NOT NULL,
  comment_id INTEGER, reason_id INTEGER NOT NULL, content TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sms_codes(
  phone TEXT PRIMARY KEY, code TEXT NOT NULL, expires INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0);
-- kit storage and avatars: files <id>.mp4 / <id>.jpg in the storage folder
CREATE TABLE IF NOT EXISTS uploads(
  id TEXT PRIMARY KEY, kind TEXT NOT NULL, cover_w INTEGER, cover_h INTEGER, created INTEGER NOT NULL);
-- the hot ranking as one reader saw it on page 1 (viewer: "u<id>", or "a<address>" signed out)
CREATE TABLE IF NOT EXISTS hot_snapshots(
  id INTEGER PRIMARY KEY, viewer TEXT NOT NULL, type_id INTEGER NOT NULL, created INTEGER NOT NULL,
  UNIQUE(viewer, type_id));
CREATE TABLE IF NOT EXISTS hot_ranks(
  snapshot_id INTEGER NOT NULL REFERENCES hot_snapshots(id) ON DELETE CASCADE,
  position INTEGER NOT NULL, video_id INTEGER NOT NULL,
  PRIMARY KEY(snapshot_id, position));
-- the comment switches: a video closed to comments, a user who may not comment (none in the sample data)
CREATE TABLE IF NOT EXISTS comments_closed(
  video_id INTEGER PRIMARY KEY REFERENCES videos(id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS comment_bans(
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS analytics_events(
  id INTEGER PRIMARY KEY, content_type TEXT NOT NULL, body BLOB NOT NULL, created INTEGER NOT NULL);
)sql");
  // Databases made before the analytics token was kept out of them hold it with every event: the
  // table is made again without it, events kept, and the freed pages are overwritten.
  bool tokenKept = false;
  {
    sql::Stmt columns(db, "SELECT name FROM pragma_table_info('analytics_events')");
    while (columns.step()) tokenKept = tokenKept || columns.text(0) == "token";
  }
  if (tokenKept) {
    // Ids are copied with the rows, so events keep their ids. With secure_delete on, SQLite
    // overwrites the content of the pages it frees, including those of the dropped table.
    db.exec(R"sql(
PRAGMA secure_delete = ON;
CREATE TABLE analytics_events_new(
  id INTEGER PRIMARY KEY, content_type TEXT NOT NULL, body BLOB NOT NULL, created INTEGER NOT NULL);
INSERT INTO analytics_events_new(id, content_type, body, created)
  SELECT id, content_type, body, created FROM analytics_events;
DROP TABLE analytics_events;
ALTER TABLE analytics_events_new RENAME TO analytics_events;
)sql");
  }
  tx.commit();
  // VACUUM cannot run inside a transaction, so this follows the commit. It rebuilds the file
  // without free pages, and the checkpoint with TRUNCATE moves the log into the database and cuts
  // the log file to zero bytes, so old page copies stay in neither. secure_delete is then set back
  // off for this connection.
  if (tokenKept) db.exec("VACUUM; PRAGMA wal_checkpoint(TRUNCATE); PRAGMA secure_delete = OFF;");
}

// meta.key is the primary key, so the count is 0 or 1. The database counts as seeded once a row
// with the key 'seeded' exists.
bool isSeeded(sql::Db& db) {
  return sql::scalar(db, "SELECT COUNT(*) FROM meta WHERE key = 'seeded'", 0) > 0;
}

}  // namespace devserver
