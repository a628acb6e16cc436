-- Sumwick's class mode on the school's PostgreSQL (15 or later).
--
-- Loaded by sumwick-school-setup (init), as the database's owner, into the database it made.
-- Safe to load again: each version's step runs only on a database below it, so loading
-- this file is also the upgrade from any earlier version. Append a new version as a new
-- step at the end; never edit an earlier step.
--
-- Rights live here, not in the program: a PC's login may only add answers of its own
-- login for children of the classes its room may write, and read those children's rows;
-- nobody but the owner changes or removes an answer; a teacher reads only the classes
-- given to them. Every table has row-level security enabled and forced.

\set ON_ERROR_STOP on
SET client_min_messages = warning;
BEGIN;
-- Two setups at once wait for each other.
SELECT pg_advisory_xact_lock(hashtext('sumwick-school-schema')) \g /dev/null

CREATE SCHEMA IF NOT EXISTS sumwick;
CREATE TABLE IF NOT EXISTS sumwick.schema_version (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    version integer NOT NULL
);
INSERT INTO sumwick.schema_version (version) VALUES (0) ON CONFLICT (one) DO NOTHING;

-- Version 1.
DO $step$
BEGIN
IF (SELECT version FROM sumwick.schema_version) >= 1 THEN
    RETURN;
END IF;

-- Group roles: each PC's and each teacher's login is a member of one of them.
IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'sumwick_pc') THEN
    CREATE ROLE sumwick_pc NOLOGIN;
END IF;
IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'sumwick_teacher') THEN
    CREATE ROLE sumwick_teacher NOLOGIN;
END IF;

REVOKE ALL ON SCHEMA sumwick FROM PUBLIC;
GRANT USAGE ON SCHEMA sumwick TO sumwick_pc, sumwick_teacher;
GRANT SELECT ON sumwick.schema_version TO sumwick_pc, sumwick_teacher;

CREATE TABLE sumwick.classes (
    id serial PRIMARY KEY,
    name text NOT NULL UNIQUE CHECK (char_length(name) BETWEEN 1 AND 40)
);

CREATE TABLE sumwick.rooms (
    id serial PRIMARY KEY,
    name text NOT NULL UNIQUE CHECK (char_length(name) BETWEEN 1 AND 40)
);

-- Which classes the PCs of a room may write.
CREATE TABLE sumwick.room_classes (
    room_id integer NOT NULL REFERENCES sumwick.rooms ON DELETE CASCADE,
    class_id integer NOT NULL REFERENCES sumwick.classes ON DELETE CASCADE,
    PRIMARY KEY (room_id, class_id)
);

CREATE TABLE sumwick.pcs (
    login name PRIMARY KEY,
    room_id integer NOT NULL REFERENCES sumwick.rooms
);

CREATE TABLE sumwick.teachers (
    login name PRIMARY KEY
);

CREATE TABLE sumwick.teacher_classes (
    teacher name NOT NULL REFERENCES sumwick.teachers ON DELETE CASCADE,
    class_id integer NOT NULL REFERENCES sumwick.classes ON DELETE CASCADE,
    PRIMARY KEY (teacher, class_id)
);

-- The roster: a given name and a picture, nothing that identifies a child outside the room.
CREATE TABLE sumwick.children (
    id serial PRIMARY KEY,
    class_id integer NOT NULL REFERENCES sumwick.classes,
    given_name text NOT NULL CHECK (char_length(given_name) BETWEEN 1 AND 8),
    picture integer NOT NULL CHECK (picture BETWEEN 1 AND 40),
    UNIQUE (class_id, picture)
);

-- A practice set's text (the corner's 练习单 file) given to a whole class, or to one child.
CREATE TABLE sumwick.assignments (
    id serial PRIMARY KEY,
    class_id integer NOT NULL REFERENCES sumwick.classes,
    child_id integer REFERENCES sumwick.children,
    set_text text NOT NULL CHECK (octet_length(set_text) <= 65536),
    created_by name NOT NULL DEFAULT current_user,
    created_at timestamptz NOT NULL DEFAULT now()
);

-- One answer as the child saw it. id is made on the PC when the row is recorded, so a row
-- sent twice is added once. pc_order is the row's place in the PC's history; not unique,
-- as a PC whose history file was replaced counts again from 1. pc_time is the PC's own clock; clock_offset_ms is the server's
-- clock minus the PC's, measured when the PC connected; received_at is the server's.
CREATE TABLE sumwick.answers (
    id uuid PRIMARY KEY,
    child_id integer NOT NULL REFERENCES sumwick.children,
    pc_login name NOT NULL DEFAULT current_user,
    pc_time timestamptz NOT NULL,
    pc_order bigint NOT NULL CHECK (pc_order > 0),
    received_at timestamptz NOT NULL DEFAULT now(),
    clock_offset_ms bigint NOT NULL,
    kind smallint NOT NULL CHECK (kind BETWEEN 1 AND 4),
    operand1 integer NOT NULL,
    operand2 integer NOT NULL,
    operand3 integer,
    signs text CHECK (signs ~ '^[-+x/]{1,2}$'),
    blank smallint NOT NULL DEFAULT 0 CHECK (blank BETWEEN 0 AND 3),
    answer text CHECK (char_length(answer) <= 16),
    outcome text NOT NULL CHECK (outcome IN ('right', 'wrong', 'timeout')),
    ms integer NOT NULL CHECK (ms >= 0),
    number_range integer NOT NULL,
    time_limit integer NOT NULL,
    practice boolean NOT NULL DEFAULT false,
    assignment_id integer REFERENCES sumwick.assignments
);
CREATE INDEX answers_child ON sumwick.answers (child_id, pc_time);

-- Rows the server refused, as the PC reports them: kept on the PC, listed here so the IT
-- person sees them.
CREATE TABLE sumwick.set_aside (
    answer_id uuid NOT NULL,
    pc_login name NOT NULL DEFAULT current_user,
    child_id integer,
    sqlstate text NOT NULL CHECK (sqlstate ~ '^[0-9A-Z]{5}$'),
    reason text NOT NULL CHECK (char_length(reason) <= 2000),
    row_text text CHECK (char_length(row_text) <= 4000),
    reported_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (answer_id, pc_login)
);

-- Who the login is. SECURITY DEFINER so the policies can read the room and teacher
-- tables, which no login reads directly; search_path fixed against look-alikes. Inside
-- them current_user is the owner, so they ask for session_user, the login itself.
CREATE FUNCTION sumwick.pc_classes() RETURNS SETOF integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT rc.class_id FROM sumwick.pcs p
    JOIN sumwick.room_classes rc ON rc.room_id = p.room_id
    WHERE p.login = session_user
$f$;
CREATE FUNCTION sumwick.teacher_classes() RETURNS SETOF integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT class_id FROM sumwick.teacher_classes WHERE teacher = session_user
$f$;
CREATE FUNCTION sumwick.pc_may_write(child integer) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT EXISTS (SELECT FROM sumwick.children c
                   WHERE c.id = child AND c.class_id IN (SELECT sumwick.pc_classes()))
$f$;
CREATE FUNCTION sumwick.teacher_may_read(child integer) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
    SELECT EXISTS (SELECT FROM sumwick.children c
                   WHERE c.id = child AND c.class_id IN (SELECT sumwick.teacher_classes()))
$f$;
REVOKE ALL ON FUNCTION sumwick.pc_classes(), sumwick.teacher_classes(),
    sumwick.pc_may_write(integer), sumwick.teacher_may_read(integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION sumwick.pc_classes(), sumwick.pc_may_write(integer) TO sumwick_pc;
GRANT EXECUTE ON FUNCTION sumwick.teacher_classes(), sumwick.teacher_may_read(integer)
    TO sumwick_teacher;

ALTER TABLE sumwick.schema_version ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.schema_version FORCE ROW LEVEL SECURITY;
CREATE POLICY everyone_reads ON sumwick.schema_version FOR SELECT
    TO sumwick_pc, sumwick_teacher USING (true);

ALTER TABLE sumwick.classes ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.classes FORCE ROW LEVEL SECURITY;
GRANT SELECT ON sumwick.classes TO sumwick_pc, sumwick_teacher;
CREATE POLICY pc_reads ON sumwick.classes FOR SELECT TO sumwick_pc
    USING (id IN (SELECT sumwick.pc_classes()));
CREATE POLICY teacher_reads ON sumwick.classes FOR SELECT TO sumwick_teacher
    USING (id IN (SELECT sumwick.teacher_classes()));

-- Only the owner (the setup script) reads or writes these.
ALTER TABLE sumwick.rooms ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.rooms FORCE ROW LEVEL SECURITY;
ALTER TABLE sumwick.room_classes ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.room_classes FORCE ROW LEVEL SECURITY;
ALTER TABLE sumwick.pcs ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.pcs FORCE ROW LEVEL SECURITY;
ALTER TABLE sumwick.teachers ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.teachers FORCE ROW LEVEL SECURITY;
ALTER TABLE sumwick.teacher_classes ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.teacher_classes FORCE ROW LEVEL SECURITY;

ALTER TABLE sumwick.children ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.children FORCE ROW LEVEL SECURITY;
GRANT SELECT ON sumwick.children TO sumwick_pc, sumwick_teacher;
CREATE POLICY pc_reads ON sumwick.children FOR SELECT TO sumwick_pc
    USING (class_id IN (SELECT sumwick.pc_classes()));
CREATE POLICY teacher_reads ON sumwick.children FOR SELECT TO sumwick_teacher
    USING (class_id IN (SELECT sumwick.teacher_classes()));

ALTER TABLE sumwick.assignments ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.assignments FORCE ROW LEVEL SECURITY;
GRANT SELECT ON sumwick.assignments TO sumwick_pc, sumwick_teacher;
GRANT INSERT (class_id, child_id, set_text) ON sumwick.assignments TO sumwick_teacher;
GRANT USAGE ON SEQUENCE sumwick.assignments_id_seq TO sumwick_teacher;
CREATE POLICY pc_reads ON sumwick.assignments FOR SELECT TO sumwick_pc
    USING (class_id IN (SELECT sumwick.pc_classes()));
CREATE POLICY teacher_reads ON sumwick.assignments FOR SELECT TO sumwick_teacher
    USING (class_id IN (SELECT sumwick.teacher_classes()));
CREATE POLICY teacher_assigns ON sumwick.assignments FOR INSERT TO sumwick_teacher
    WITH CHECK (class_id IN (SELECT sumwick.teacher_classes())
                AND created_by = current_user
                AND (child_id IS NULL OR EXISTS (SELECT FROM sumwick.children c
                     WHERE c.id = child_id AND c.class_id = assignments.class_id)));

-- PCs add rows and read them back; no one but the owner updates or deletes.
ALTER TABLE sumwick.answers ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.answers FORCE ROW LEVEL SECURITY;
GRANT SELECT ON sumwick.answers TO sumwick_pc, sumwick_teacher;
-- Not received_at: the server's time is the server's.
GRANT INSERT (id, child_id, pc_login, pc_time, pc_order, clock_offset_ms, kind, operand1,
              operand2, operand3, signs, blank, answer, outcome, ms, number_range,
              time_limit, practice, assignment_id) ON sumwick.answers TO sumwick_pc;
CREATE POLICY pc_adds ON sumwick.answers FOR INSERT TO sumwick_pc
    WITH CHECK (pc_login = current_user AND pc_login = session_user
                AND sumwick.pc_may_write(child_id));
CREATE POLICY pc_reads ON sumwick.answers FOR SELECT TO sumwick_pc
    USING (sumwick.pc_may_write(child_id));
CREATE POLICY teacher_reads ON sumwick.answers FOR SELECT TO sumwick_teacher
    USING (sumwick.teacher_may_read(child_id));

ALTER TABLE sumwick.set_aside ENABLE ROW LEVEL SECURITY;
ALTER TABLE sumwick.set_aside FORCE ROW LEVEL SECURITY;
GRANT INSERT (answer_id, pc_login, child_id, sqlstate, reason, row_text)
    ON sumwick.set_aside TO sumwick_pc;
-- ON CONFLICT needs to see its own rows.
GRANT SELECT ON sumwick.set_aside TO sumwick_pc;
CREATE POLICY pc_reports ON sumwick.set_aside FOR INSERT TO sumwick_pc
    WITH CHECK (pc_login = current_user);
CREATE POLICY pc_reads_own ON sumwick.set_aside FOR SELECT TO sumwick_pc
    USING (pc_login = current_user);

-- A new assignment wakes every PC that listens; the payload is the class's id only.
CREATE FUNCTION sumwick.notify_assignment() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
    PERFORM pg_notify('sumwick_assignments', NEW.class_id::text);
    RETURN NULL;
END
$f$;
CREATE TRIGGER assignments_notify AFTER INSERT ON sumwick.assignments
    FOR EACH ROW EXECUTE FUNCTION sumwick.notify_assignment();

-- What the teacher reads. security_invoker: the reader's own rights and policies apply,
-- never the view owner's.
CREATE VIEW sumwick.class_answers WITH (security_invoker = true) AS
    SELECT a.id, cl.name AS class_name, c.id AS child_id, c.given_name, c.picture,
           a.pc_login, a.pc_order, a.pc_time,
           a.pc_time + a.clock_offset_ms * interval '1 millisecond' AS corrected_time,
           a.received_at, a.clock_offset_ms,
           abs(a.clock_offset_ms) > 120000 AS clock_flagged,
           a.kind, a.operand1, a.operand2, a.operand3, a.signs, a.blank, a.answer,
           a.outcome, a.ms, a.number_range, a.time_limit, a.practice, a.assignment_id
    FROM sumwick.answers a
    JOIN sumwick.children c ON c.id = a.child_id
    JOIN sumwick.classes cl ON cl.id = c.class_id;

CREATE VIEW sumwick.class_children WITH (security_invoker = true) AS
    SELECT c.id AS child_id, cl.name AS class_name, c.given_name, c.picture,
           count(a.id) AS answered,
           count(a.id) FILTER (WHERE a.outcome = 'right') AS right_answers,
           max(a.pc_time + a.clock_offset_ms * interval '1 millisecond') AS last_answer
    FROM sumwick.children c
    JOIN sumwick.classes cl ON cl.id = c.class_id
    LEFT JOIN sumwick.answers a ON a.child_id = c.id
    GROUP BY c.id, cl.name, c.given_name, c.picture;

-- Each PC's last measured clock offset, flagged beyond 2 minutes.
CREATE VIEW sumwick.pc_clocks WITH (security_invoker = true) AS
    SELECT DISTINCT ON (a.pc_login) a.pc_login, a.clock_offset_ms,
           abs(a.clock_offset_ms) > 120000 AS clock_flagged, a.received_at
    FROM sumwick.answers a
    ORDER BY a.pc_login, a.received_at DESC;

GRANT SELECT ON sumwick.class_answers, sumwick.class_children, sumwick.pc_clocks
    TO sumwick_teacher;

UPDATE sumwick.schema_version SET version = 1;
END
$step$;

-- Version 2: the teacher's class page. A teacher keeps the roster of their own classes
-- (add, rename, move between them; remove only through remove_child, which takes the
-- child's rows with them) and reads the rows the PCs set aside for those classes' children.
DO $step$
BEGIN
IF (SELECT version FROM sumwick.schema_version) >= 2 THEN
    RETURN;
END IF;

GRANT INSERT (class_id, given_name, picture) ON sumwick.children TO sumwick_teacher;
GRANT UPDATE (class_id, given_name, picture) ON sumwick.children TO sumwick_teacher;
GRANT USAGE ON SEQUENCE sumwick.children_id_seq TO sumwick_teacher;
CREATE POLICY teacher_adds ON sumwick.children FOR INSERT TO sumwick_teacher
    WITH CHECK (class_id IN (SELECT sumwick.teacher_classes()));
-- USING is the class the child is in, WITH CHECK the class it goes to: both the teacher's.
CREATE POLICY teacher_edits ON sumwick.children FOR UPDATE TO sumwick_teacher
    USING (class_id IN (SELECT sumwick.teacher_classes()))
    WITH CHECK (class_id IN (SELECT sumwick.teacher_classes()));

-- The same rows as version 1's teacher_reads, in a form the planner runs once per query
-- rather than once per row (a class's term is 200,000 rows): the children the teacher may
-- read, under the children's own policy.
DROP POLICY teacher_reads ON sumwick.answers;
CREATE POLICY teacher_reads ON sumwick.answers FOR SELECT TO sumwick_teacher
    USING (child_id IN (SELECT c.id FROM sumwick.children c
                        WHERE c.class_id IN (SELECT sumwick.teacher_classes())));

GRANT SELECT (answer_id, pc_login, child_id, sqlstate, reason, reported_at)
    ON sumwick.set_aside TO sumwick_teacher;
CREATE POLICY teacher_reads ON sumwick.set_aside FOR SELECT TO sumwick_teacher
    USING (child_id IN (SELECT c.id FROM sumwick.children c
                        WHERE c.class_id IN (SELECT sumwick.teacher_classes())));

-- A child of one of the caller's classes goes, with every answer, set-aside row and
-- assignment of theirs, in one transaction. `expected` is the number of answers the
-- teacher was told would go: when more have come since, nothing is removed (22023), so no
-- answer goes that the teacher was not told of. Returns the number of answers removed.
CREATE FUNCTION sumwick.remove_child(child integer, expected bigint) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    n bigint;
BEGIN
    PERFORM 1 FROM sumwick.children c
    JOIN sumwick.teacher_classes t ON t.class_id = c.class_id AND t.teacher = session_user
    WHERE c.id = child
    FOR UPDATE OF c;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'not a child of your classes' USING ERRCODE = '42501';
    END IF;
    SELECT count(*) INTO n FROM sumwick.answers a WHERE a.child_id = child;
    IF n <> expected THEN
        RAISE EXCEPTION 'the child has % answers, not %', n, expected USING ERRCODE = '22023';
    END IF;
    DELETE FROM sumwick.answers a WHERE a.child_id = child;
    DELETE FROM sumwick.set_aside s WHERE s.child_id = child;
    DELETE FROM sumwick.assignments s WHERE s.child_id = child;
    DELETE FROM sumwick.children c WHERE c.id = child;
    RETURN n;
END
$f$;
REVOKE ALL ON FUNCTION sumwick.remove_child(integer, bigint) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION sumwick.remove_child(integer, bigint) TO sumwick_teacher;

-- The class page asks for the rows received since its last look.
CREATE INDEX answers_received ON sumwick.answers (received_at);

UPDATE sumwick.schema_version SET version = 2;
END
$step$;

-- Version 3: the typing time (ms) the PC's warm-up had measured when the answer was graded,
-- so the teacher's map grades a right answer as the child's game did: fluent when
-- ms <= 3000 + COALESCE(typing, 0). NULL where none was measured.
DO $step$
BEGIN
IF (SELECT version FROM sumwick.schema_version) >= 3 THEN
    RETURN;
END IF;

ALTER TABLE sumwick.answers ADD COLUMN typing integer CHECK (typing >= 0);
GRANT INSERT (typing) ON sumwick.answers TO sumwick_pc;

-- The same columns as before, the new one at the end.
CREATE OR REPLACE VIEW sumwick.class_answers WITH (security_invoker = true) AS
    SELECT a.id, cl.name AS class_name, c.id AS child_id, c.given_name, c.picture,
           a.pc_login, a.pc_order, a.pc_time,
           a.pc_time + a.clock_offset_ms * interval '1 millisecond' AS corrected_time,
           a.received_at, a.clock_offset_ms,
           abs(a.clock_offset_ms) > 120000 AS clock_flagged,
           a.kind, a.operand1, a.operand2, a.operand3, a.signs, a.blank, a.answer,
           a.outcome, a.ms, a.number_range, a.time_limit, a.practice, a.assignment_id,
           a.typing
    FROM sumwick.answers a
    JOIN sumwick.children c ON c.id = a.child_id
    JOIN sumwick.classes cl ON cl.id = c.class_id;

UPDATE sumwick.schema_version SET version = 3;
END
$step$;

-- Version 4: a child moved to another of the teacher's classes takes along the assignments
-- made for them alone that are still in force: those no later assignment of the old class
-- (for the whole class or for them) has replaced. Class-wide assignments, and the child's own
-- that a later one replaced, stay with the old class. One statement, so one transaction.
DO $step$
BEGIN
IF (SELECT version FROM sumwick.schema_version) >= 4 THEN
    RETURN;
END IF;

-- Both classes must be the caller's (42501 otherwise); a picture already taken in the new
-- class refuses the move (23505) and nothing moves. Returns the number of assignments moved.
CREATE FUNCTION sumwick.move_child(child integer, to_class integer) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
    from_class integer;
    moved integer;
BEGIN
    SELECT c.class_id INTO from_class FROM sumwick.children c
    JOIN sumwick.teacher_classes t ON t.class_id = c.class_id AND t.teacher = session_user
    WHERE c.id = child
    FOR UPDATE OF c;
    IF NOT FOUND OR NOT EXISTS (SELECT FROM sumwick.teacher_classes t
                                WHERE t.class_id = to_class AND t.teacher = session_user) THEN
        RAISE EXCEPTION 'not a child of your classes' USING ERRCODE = '42501';
    END IF;
    IF from_class = to_class THEN
        RETURN 0;
    END IF;
    UPDATE sumwick.children c SET class_id = to_class WHERE c.id = child;
    UPDATE sumwick.assignments s SET class_id = to_class
    WHERE s.class_id = from_class AND s.child_id = child
      AND NOT EXISTS (SELECT FROM sumwick.assignments later
                      WHERE later.class_id = from_class AND later.id > s.id
                        AND (later.child_id IS NULL OR later.child_id = child));
    GET DIAGNOSTICS moved = ROW_COUNT;
    RETURN moved;
END
$f$;
REVOKE ALL ON FUNCTION sumwick.move_child(integer, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION sumwick.move_child(integer, integer) TO sumwick_teacher;

-- What reads a question of the newer forms back, as the PC's history keeps it: the second
-- box's text (a remainder's), the form, the brackets, a compare's right side ("12", "9+3").
-- NULL for today's questions.
ALTER TABLE sumwick.answers
    ADD COLUMN answer2 text CHECK (char_length(answer2) <= 16),
    ADD COLUMN form text CHECK (form IN ('remainder', 'compare')),
    ADD COLUMN brackets text CHECK (brackets IN ('first', 'last')),
    ADD COLUMN right_side text CHECK (right_side ~ '^[0-9]{1,4}([-+x/][0-9]{1,4})?$');
GRANT INSERT (answer2, form, brackets, right_side) ON sumwick.answers TO sumwick_pc;

-- The same columns as before, the new ones at the end.
CREATE OR REPLACE VIEW sumwick.class_answers WITH (security_invoker = true) AS
    SELECT a.id, cl.name AS class_name, c.id AS child_id, c.given_name, c.picture,
           a.pc_login, a.pc_order, a.pc_time,
           a.pc_time + a.clock_offset_ms * interval '1 millisecond' AS corrected_time,
           a.received_at, a.clock_offset_ms,
           abs(a.clock_offset_ms) > 120000 AS clock_flagged,
           a.kind, a.operand1, a.operand2, a.operand3, a.signs, a.blank, a.answer,
           a.outcome, a.ms, a.number_range, a.time_limit, a.practice, a.assignment_id,
           a.typing, a.answer2, a.form, a.brackets, a.right_side
    FROM sumwick.answers a
    JOIN sumwick.children c ON c.id = a.child_id
    JOIN sumwick.classes cl ON cl.id = c.class_id;

-- A PC reads its classes' rows in the form teacher_reads has had since version 2, which the
-- planner runs once per query: a call of pc_may_write for every row read cost the server
-- most of its time when a room's PCs each pulled a child's term at a lesson's start.
DROP POLICY pc_reads ON sumwick.answers;
CREATE POLICY pc_reads ON sumwick.answers FOR SELECT TO sumwick_pc
    USING (child_id IN (SELECT c.id FROM sumwick.children c
                        WHERE c.class_id IN (SELECT sumwick.pc_classes())));

UPDATE sumwick.schema_version SET version = 4;
END
$step$;

-- Later versions: a new DO block here, guarded by "version >= N", ending in
-- "UPDATE sumwick.schema_version SET version = N".

COMMIT;
