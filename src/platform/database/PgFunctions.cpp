#include "platform/database/PgFunctions.h"

namespace halcyra::platform::database {

// Text results are text; Jet's NULL passing is kept (Len(Null) is Null, Format of Null
// is ""). IIf takes any two compatible results, as CASE does. Dates are timestamps
// in the session's time zone; Now and Date read the clock at each call, as Jet does.
const char* const kPgJetFunctions = R"sql(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE SCHEMA IF NOT EXISTS jet;
DO $$ BEGIN
  CREATE DOMAIN jet.yesno AS smallint;
EXCEPTION WHEN duplicate_object THEN NULL;
END $$;
CREATE OR REPLACE FUNCTION jet.fail(message text) RETURNS text LANGUAGE plpgsql AS $f$
BEGIN
  RAISE EXCEPTION '%', message USING ERRCODE = '22023';
END $f$;
CREATE OR REPLACE FUNCTION jet.iif(boolean, anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1 THEN $2 ELSE $3 END';
CREATE OR REPLACE FUNCTION jet.iif(numeric, anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1 <> 0 THEN $2 ELSE $3 END';
-- An untyped condition (NULL, a parameter) resolves to this one.
CREATE OR REPLACE FUNCTION jet.iif(text, anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN $1::boolean THEN $2 ELSE $3 END';
CREATE OR REPLACE FUNCTION jet.nz(anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce($1, $2)';
CREATE OR REPLACE FUNCTION jet.nz(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce($1::text, '''')';
CREATE OR REPLACE FUNCTION jet.len(text) RETURNS integer
  LANGUAGE sql IMMUTABLE AS 'SELECT length($1)';
CREATE OR REPLACE FUNCTION jet.len(numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE AS 'SELECT length($1::text)';
CREATE OR REPLACE FUNCTION jet.trim(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT btrim($1::text, '' '')';
CREATE OR REPLACE FUNCTION jet.ltrim(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT ltrim($1::text, '' '')';
CREATE OR REPLACE FUNCTION jet.rtrim(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT rtrim($1::text, '' '')';
CREATE OR REPLACE FUNCTION jet.cstr(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT $1';
CREATE OR REPLACE FUNCTION jet.cstr(numeric) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT $1::text';
CREATE OR REPLACE FUNCTION jet.cstr(timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT to_char($1, ''YYYY-MM-DD HH24:MI:SS'')';
CREATE OR REPLACE FUNCTION jet.ucase(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT upper($1::text)';
CREATE OR REPLACE FUNCTION jet.lcase(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT lower($1::text)';
CREATE OR REPLACE FUNCTION jet.left(text, integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT left($1::text, greatest($2, 0))';
CREATE OR REPLACE FUNCTION jet.right(text, integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT right($1::text, greatest($2, 0))';
CREATE OR REPLACE FUNCTION jet.mid(text, integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT substr($1::text, $2)';
CREATE OR REPLACE FUNCTION jet.mid(text, integer, integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT substr($1::text, $2, greatest($3, 0))';
-- Windows-1252: the bytes 128-159 are not Latin-1.
CREATE OR REPLACE FUNCTION jet.chr(integer) RETURNS text LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN $1 < 0 OR $1 > 255 THEN jet.fail('Invalid procedure call (Chr)')
    WHEN $1 BETWEEN 128 AND 159 THEN
      chr((ARRAY[8364,129,8218,402,8222,8230,8224,8225,710,8240,352,8249,338,141,381,143,
                 144,8216,8217,8220,8221,8226,8211,8212,732,8482,353,8250,339,157,382,376])
          [$1 - 127])
    ELSE chr($1) END
$f$;
CREATE OR REPLACE FUNCTION jet.day(timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE AS 'SELECT extract(day FROM $1)::integer';
CREATE OR REPLACE FUNCTION jet.month(timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE AS 'SELECT extract(month FROM $1)::integer';
CREATE OR REPLACE FUNCTION jet.year(timestamp) RETURNS integer
  LANGUAGE sql IMMUTABLE AS 'SELECT extract(year FROM $1)::integer';
CREATE OR REPLACE FUNCTION jet.now() RETURNS timestamp(0)
  LANGUAGE sql VOLATILE AS 'SELECT clock_timestamp()::timestamp(0)';
CREATE OR REPLACE FUNCTION jet.date() RETURNS timestamp(0)
  LANGUAGE sql VOLATILE AS 'SELECT date_trunc(''day'', clock_timestamp()::timestamp)';
-- Jet counts the boundaries crossed, not whole periods elapsed.
CREATE OR REPLACE FUNCTION jet.datediff(text, timestamp, timestamp) RETURNS bigint
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE lower($1)
    WHEN 'd' THEN $3::date - $2::date
    WHEN 'y' THEN $3::date - $2::date
    WHEN 'w' THEN ($3::date - $2::date) / 7
    WHEN 'm' THEN (extract(year FROM $3) - extract(year FROM $2))::bigint * 12
                  + (extract(month FROM $3) - extract(month FROM $2))::bigint
    WHEN 'q' THEN (extract(year FROM $3) - extract(year FROM $2))::bigint * 4
                  + (extract(quarter FROM $3) - extract(quarter FROM $2))::bigint
    WHEN 'yyyy' THEN (extract(year FROM $3) - extract(year FROM $2))::bigint
    WHEN 'h' THEN div(extract(epoch FROM $3)::bigint, 3600) - div(extract(epoch FROM $2)::bigint, 3600)
    WHEN 'n' THEN div(extract(epoch FROM $3)::bigint, 60) - div(extract(epoch FROM $2)::bigint, 60)
    WHEN 's' THEN extract(epoch FROM $3)::bigint - extract(epoch FROM $2)::bigint
    ELSE jet.fail('Invalid procedure call (DateDiff interval)')::bigint END
$f$;
)sql"
                                    // Split in two: a string literal has a length limit.
                                    R"sql(
-- Jet's user-defined date patterns: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s,
-- "literal" and \c; letter case is ignored.
CREATE OR REPLACE FUNCTION jet.format_date(value timestamp, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  out text := '';
  i integer := 1;
  rest text;
  close integer;
  tokens text[] := ARRAY['yyyy','yy','mmmm','mmm','mm','m','dddd','ddd','dd','d',
                         'hh','h','nn','n','ss','s'];
  pictures text[] := ARRAY['YYYY','YY','FMMonth','Mon','MM','FMMM','FMDay','Dy','DD','FMDD',
                           'HH24','FMHH24','MI','FMMI','SS','FMSS'];
  k integer;
  matched boolean;
  after_hour boolean := false;
BEGIN
  IF value IS NULL THEN RETURN NULL; END IF;
  WHILE i <= length(pattern) LOOP
    rest := lower(substr(pattern, i));
    matched := false;
    IF substr(rest, 1, 1) = '"' THEN
      close := strpos(substr(pattern, i + 1), '"');
      IF close = 0 THEN close := length(pattern) - i + 1; END IF;
      out := out || substr(pattern, i + 1, close - 1);
      i := i + close + 1;
      CONTINUE;
    ELSIF substr(rest, 1, 1) = '\' THEN
      out := out || substr(pattern, i + 1, 1);
      i := i + 2;
      CONTINUE;
    END IF;
    FOR k IN 1 .. array_length(tokens, 1) LOOP
      IF starts_with(rest, tokens[k]) THEN
        -- m and mm just after an hour are minutes, as in hh:mm.
        IF after_hour AND tokens[k] IN ('mm', 'm') THEN
          out := out || to_char(value, CASE tokens[k] WHEN 'mm' THEN 'MI' ELSE 'FMMI' END);
        ELSE
          out := out || to_char(value, pictures[k]);
        END IF;
        after_hour := tokens[k] IN ('hh', 'h');
        i := i + length(tokens[k]);
        matched := true;
        EXIT;
      END IF;
    END LOOP;
    IF NOT matched THEN
      out := out || substr(pattern, i, 1);
      i := i + 1;
    END IF;
  END LOOP;
  RETURN out;
END $f$;
CREATE OR REPLACE FUNCTION jet.is_date_pattern(pattern text) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $f$ SELECT pattern ~* '[ymdhns]' AND pattern !~ '^[0#.,]*$' $f$;
-- Number patterns of 0, #, "." and ",": "0" pads, "#" does not, "," groups thousands.
CREATE OR REPLACE FUNCTION jet.format_number(value numeric, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE
  dot integer := strpos(pattern, '.');
  integer_part text := CASE WHEN dot = 0 THEN pattern ELSE substr(pattern, 1, dot - 1) END;
  fraction_part text := CASE WHEN dot = 0 THEN '' ELSE substr(pattern, dot + 1) END;
  decimals integer := length(regexp_replace(fraction_part, '[^0#]', '', 'g'));
  min_decimals integer := length(rtrim(regexp_replace(fraction_part, '[^0#]', '', 'g'), '#'));
  min_digits integer := length(regexp_replace(integer_part, '[^0]', '', 'g'));
  digits text;
  fraction text := '';
  rounded numeric := round(abs(value), decimals);
  out text;
BEGIN
  IF value IS NULL THEN RETURN NULL; END IF;
  IF pattern !~ '^[0#.,]*[0#][0#.,]*$' THEN RETURN value::text; END IF;
  digits := trunc(rounded)::text;
  IF decimals > 0 THEN
    fraction := substr(to_char(rounded - trunc(rounded), 'FM0.' || repeat('0', decimals)), 3);
  END IF;
  WHILE length(fraction) > min_decimals AND right(fraction, 1) = '0' LOOP
    fraction := left(fraction, -1);
  END LOOP;
  IF digits = '0' AND min_digits = 0 THEN digits := ''; END IF;
  digits := lpad(digits, greatest(min_digits, length(digits)), '0');
  IF strpos(integer_part, ',') > 0 THEN
    digits := reverse(regexp_replace(reverse(digits), '(\d{3})(?=\d)', '\1,', 'g'));
  END IF;
  out := digits || CASE WHEN fraction = '' THEN '' ELSE '.' || fraction END;
  IF value < 0 AND out ~ '[1-9]' THEN out := '-' || out; END IF;
  RETURN out;
END $f$;
CREATE OR REPLACE FUNCTION jet.format(text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce($1, '''')';
CREATE OR REPLACE FUNCTION jet.format(numeric) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce($1::text, '''')';
CREATE OR REPLACE FUNCTION jet.format(timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce(jet.cstr($1), '''')';
CREATE OR REPLACE FUNCTION jet.format(timestamp, text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT coalesce(jet.format_date($1, $2), '''')';
-- A number under a date pattern is a Jet serial date: days since 1899-12-30.
CREATE OR REPLACE FUNCTION jet.format(numeric, text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $f$
  SELECT coalesce(CASE WHEN jet.is_date_pattern($2)
    THEN jet.format_date(timestamp '1899-12-30' + $1 * interval '1 day', $2)
    ELSE jet.format_number($1, $2) END, '')
$f$;
-- Text under a date pattern is read as a date when it is one (m/d/yyyy as well).
CREATE OR REPLACE FUNCTION jet.format(text, text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF $1 IS NULL THEN RETURN ''; END IF;
  IF jet.is_date_pattern($2) THEN
    BEGIN
      RETURN jet.format_date($1::timestamp, $2);
    EXCEPTION WHEN others THEN
      RETURN $1;
    END;
  END IF;
  IF $1 ~ '^\s*-?[0-9]+(\.[0-9]*)?\s*$' THEN RETURN jet.format_number($1::numeric, $2); END IF;
  RETURN $1;
END $f$;
-- Last: a database that has this level has all of the above.
CREATE OR REPLACE FUNCTION jet.functions_level() RETURNS integer
  LANGUAGE sql IMMUTABLE AS 'SELECT 2';
)sql";

}  // namespace halcyra::platform::database
