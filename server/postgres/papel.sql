-- The role, its login and the version: part of a new server side and of the upgrade to
-- version 3. Run after schema.sql (or the upgrade step); then orvek.instala_papel.

------------------------------------------------------------------------------------------
-- Version and role
------------------------------------------------------------------------------------------

-- The version of this server side, written by whoever installs or upgrades it; programs
-- refuse a newer one and name the upgrade for an older one. Every login may read it.
CREATE TABLE orvek.versao (
    versao integer NOT NULL
);
GRANT SELECT ON orvek.versao TO PUBLIC;

-- A role's rights belong to a login of its own whose password is the role password, so
-- PostgreSQL's authentication (SCRAM) checks it: enabling the role opens the connection
-- again as that login. The map holds no secret; every login may read it.
CREATE TABLE orvek.papel (
    nome  text PRIMARY KEY,
    login name NOT NULL UNIQUE
);
GRANT SELECT ON orvek.papel TO PUBLIC;

-- The logins of the people who use the system here; they hold no right on the data.
CREATE TABLE orvek.usuario (
    nome name PRIMARY KEY
);

-- Makes p_login the login of role p_papel: created when missing (without a password, so
-- it cannot log in until one is set), given the role's rights, and left with no member,
-- since a member could take its rights by SET ROLE without the password.
CREATE FUNCTION orvek.instala_papel(p_papel text, p_login name) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    v_membro name;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_login) THEN
        EXECUTE format('CREATE ROLE %I LOGIN NOINHERIT', p_login);
    ELSE
        EXECUTE format('ALTER ROLE %I LOGIN NOINHERIT', p_login);
    END IF;
    FOR v_membro IN SELECT r.rolname FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member
                     WHERE m.roleid = (SELECT oid FROM pg_roles WHERE rolname = p_login) LOOP
        EXECUTE format('REVOKE %I FROM %I', p_login, v_membro);
    END LOOP;
    INSERT INTO orvek.papel (nome, login) VALUES (lower(p_papel), p_login)
    ON CONFLICT (nome) DO UPDATE SET login = EXCLUDED.login;
    EXECUTE format('GRANT USAGE ON SCHEMA orvek_mat, orvek_fis, orvek_ger, orvek_fin TO %I', p_login);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA orvek_mat, orvek_fis, orvek_ger, orvek_fin TO %I',
                   p_login);
    EXECUTE format('GRANT SELECT, INSERT, DELETE ON orvek.clausula_in, orvek.orvek_session TO %I', p_login);
    EXECUTE format('GRANT INSERT, DELETE ON orvek_fis.inconsistencia_contabilizacao TO %I', p_login);
END $$;
REVOKE ALL ON FUNCTION orvek.instala_papel(text, name) FROM PUBLIC;

