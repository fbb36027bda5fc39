-- Tables with known statistics, loaded by with-postgres.sh into each seeded
-- database with the psql variable `scale` (1, 2 or 3).
--
-- With autovacuum off and nothing but the seeding touching these tables, their
-- statistics are fixed once this script has run:
--
--   table         n_tup_ins  n_tup_upd  n_tup_hot_upd  n_tup_del  n_live_tup  n_dead_tup
--   public.orders   10*scale    3*scale        3*scale    2*scale     8*scale     5*scale
--   sales.items      4*scale          0              0      scale     3*scale       scale
--
-- public.orders has a primary key (index blocks) and a text column (a TOAST
-- table with its index); sales.items has neither. Its block figures
-- (pg_statio_user_tables) are stable as well, though not given here: they
-- count the blocks that the statements below touched.

CREATE TABLE public.orders (id integer PRIMARY KEY, note text NOT NULL);
CREATE SCHEMA sales;
CREATE TABLE sales.items (sku integer NOT NULL, qty integer NOT NULL);

INSERT INTO public.orders SELECT g, 'order ' || g FROM generate_series(1, 10 * :scale) AS g;
-- The updated column is not indexed and the page has room: every update is HOT.
UPDATE public.orders SET note = note || ' (paid)' WHERE id <= 3 * :scale;
DELETE FROM public.orders WHERE id > 8 * :scale;

INSERT INTO sales.items SELECT g, g * 10 FROM generate_series(1, 4 * :scale) AS g;
DELETE FROM sales.items WHERE sku <= :scale;

-- Statistics reach the shared views when this session flushes them; force the
-- flush at the end of this statement instead of waiting for the next interval.
SELECT pg_stat_force_next_flush();
