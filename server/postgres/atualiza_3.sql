-- From version 2: the role password moves to PostgreSQL's own authentication. The role's
-- hash and the challenge functions go; the logins that were members of orvek_user are
-- kept as the system's users (they lose the membership when papel.sql gives the role its
-- login), and the session rows keep the user's name.
CREATE TEMP TABLE orvek_membros ON COMMIT DROP AS
    SELECT r.rolname AS nome
      FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member
     WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = 'orvek_user');
DROP FUNCTION IF EXISTS public.set_role(text, text);
DROP FUNCTION IF EXISTS public.desafio_papel(text);
DROP TABLE IF EXISTS orvek.desafio_papel;
DROP FUNCTION IF EXISTS orvek.define_hash_papel(text, text, text);
DROP FUNCTION IF EXISTS orvek.define_senha_papel(text, text);
DROP FUNCTION IF EXISTS orvek.hash_senha(text, text);
DROP TABLE orvek.papel;
ALTER TABLE orvek.orvek_session_linha ADD COLUMN usuario text DEFAULT current_setting('application_name');
