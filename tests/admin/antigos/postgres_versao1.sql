-- Schema of the stock database on PostgreSQL. Run once, by the database owner, on an
-- empty database. The role password is set afterwards, never here, and the login that runs
-- the module is made a member of the role without inheriting its rights, so they come only
-- with the password (SELECT set_role(...), then SET ROLE):
--   SELECT orvek.define_senha_papel('ORVEK_USER', <password from the settings>);
--   ALTER ROLE <login> NOINHERIT;
--   GRANT orvek_user TO <login>;
--
-- Names: the server's schemas are real schemas; a package function s.p.f is s.p__f.
-- Dates are timestamp(0), like the original server's dates (a date with a time of day).
-- Codes are integer; quantities and values numeric.

SET client_min_messages = warning;

-- The movement report statement costs enough for the server to compile it to machine code
-- on every run, which takes longer than the compiled code saves: its time goes to the
-- functions it calls for each row.
DO $$
BEGIN
    EXECUTE format('ALTER DATABASE %I SET jit = off', current_database());
END $$;

CREATE SCHEMA orvek;
CREATE SCHEMA orvek_mat;
CREATE SCHEMA orvek_fis;
CREATE SCHEMA orvek_ger;
CREATE SCHEMA orvek_fin;

-- The role is shared by every database of the cluster, so it may exist already.
DO $$
BEGIN
    CREATE ROLE orvek_user NOLOGIN;
EXCEPTION WHEN duplicate_object OR unique_violation THEN
    NULL;  -- made meanwhile by another database's set-up
END $$;

------------------------------------------------------------------------------------------
-- Session state
------------------------------------------------------------------------------------------

-- Identifies the current connection for the rows only it may see: its process id and a
-- random part drawn at its first use, kept in a setting of the connection. A process id
-- alone is reused by later connections, and the random part cannot be guessed by another.
CREATE FUNCTION orvek.sessao_atual() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_sessao text := current_setting('orvek.sessao', true);
BEGIN
    IF coalesce(v_sessao, '') = '' THEN
        v_sessao := pg_backend_pid()::text || ':' || gen_random_uuid()::text;
        PERFORM set_config('orvek.sessao', v_sessao, false);
    END IF;
    RETURN v_sessao;
END $$;

-- Connections that ended leave their private rows behind; these go with the next set-up.
CREATE FUNCTION orvek.sessao_viva(p_sessao text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE pid::text = split_part(p_sessao, ':', 1))
$$;

-- Parameters a host leaves for the module on its own connection.
CREATE TABLE orvek.orvek_session_linha (
    sessao  text NOT NULL DEFAULT orvek.sessao_atual(),
    name    text,
    c_value text,
    n_value numeric
);
CREATE INDEX orvek_session_linha_sessao ON orvek.orvek_session_linha (sessao);
CREATE VIEW orvek.orvek_session AS
    SELECT name, c_value, n_value FROM orvek.orvek_session_linha
     WHERE sessao = orvek.sessao_atual();

-- Value lists: each connection sees and removes only its own rows. Text written into
-- NUMERO and DATA is read by the server's input rules for the column's type; dates follow
-- the session's DateStyle (day first once SET_NLS_PARAMETERS ran). A number with a decimal
-- comma is refused like any text that is no number.
CREATE TABLE orvek.clausula_in_linha (
    sessao   text NOT NULL DEFAULT orvek.sessao_atual(),
    chave    integer,
    numero   numeric,
    data     timestamp(0),
    caracter text
);
CREATE INDEX clausula_in_linha_chave ON orvek.clausula_in_linha (sessao, chave);
CREATE VIEW orvek.clausula_in AS
    SELECT chave, numero, data, caracter FROM orvek.clausula_in_linha
     WHERE sessao = orvek.sessao_atual();

-- Day-first dates written as text; results keep the ISO form the engine reads.
CREATE FUNCTION orvek.set_nls_parameters() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
    DELETE FROM orvek.clausula_in_linha WHERE NOT orvek.sessao_viva(sessao);
    DELETE FROM orvek.orvek_session_linha WHERE NOT orvek.sessao_viva(sessao);
END $$;

-- The current company lives in a setting of the connection; null until one is set.
CREATE FUNCTION orvek.pkg_orvek__set_empresa(p_codigo double precision) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_codigo <> trunc(p_codigo) OR abs(p_codigo) > 2147483647 THEN
        RAISE EXCEPTION 'invalid number: company code must be a whole number';
    END IF;
    PERFORM set_config('orvek.empresa', coalesce(p_codigo::integer::text, ''), false);
END $$;

CREATE FUNCTION orvek.pkg_orvek__get_empresa() RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('orvek.empresa', true), '')::integer
$$;

------------------------------------------------------------------------------------------
-- Role
------------------------------------------------------------------------------------------

-- Password-protected roles: SHA-256 of the salt's bytes followed by the password's UTF-8
-- bytes, both kept in hex. Only the definer functions below read the table.
CREATE TABLE orvek.papel (
    nome       text PRIMARY KEY,
    sal        text NOT NULL,
    hash_senha text NOT NULL
);
REVOKE ALL ON orvek.papel FROM PUBLIC;

CREATE FUNCTION orvek.hash_senha(p_sal text, p_senha text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT encode(sha256(decode(p_sal, 'hex') || convert_to(p_senha, 'UTF8')), 'hex')
$$;

CREATE FUNCTION orvek.define_senha_papel(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog AS $$
DECLARE
    v_sal text := replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', '');
BEGIN
    IF coalesce(p_senha, '') = '' THEN
        RAISE EXCEPTION 'role password must not be empty';
    END IF;
    INSERT INTO orvek.papel (nome, sal, hash_senha)
    VALUES (lower(p_papel), v_sal, orvek.hash_senha(v_sal, p_senha))
    ON CONFLICT (nome) DO UPDATE SET sal = EXCLUDED.sal, hash_senha = EXCLUDED.hash_senha;
END $$;
REVOKE ALL ON FUNCTION orvek.define_senha_papel(text, text) FROM PUBLIC;

-- Checks a role's password; the statement after it enables the role. The error names the
-- role, never the password.
CREATE FUNCTION public.set_role(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v record;
BEGIN
    SELECT sal, hash_senha INTO v FROM orvek.papel WHERE nome = lower(p_papel);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'role not enabled: role ''%'' does not exist', p_papel;
    END IF;
    IF orvek.hash_senha(v.sal, coalesce(p_senha, '')) <> v.hash_senha THEN
        RAISE EXCEPTION 'role not enabled: invalid password for role ''%''', p_papel
              USING ERRCODE = 'invalid_password';
    END IF;
END $$;

------------------------------------------------------------------------------------------
-- Error messages
------------------------------------------------------------------------------------------

-- Known raw error texts (substrings, '%' standing for any text, matched without regard to
-- case, lowest ordem first) and the message the user is shown for each.
CREATE TABLE orvek.erro_padrao (
    ordem    integer PRIMARY KEY,
    padrao   text NOT NULL,
    mensagem text NOT NULL
);
INSERT INTO orvek.erro_padrao (ordem, padrao, mensagem) VALUES
    (10, 'duplicate key value violates unique constraint', 'Registro já cadastrado: a informação não pode ser duplicada.'),
    (20, 'violates foreign key constraint', 'Operação não permitida: o registro está relacionado a outras informações.'),
    (30, 'violates not-null constraint', 'Informação obrigatória não preenchida.'),
    (40, 'violates check constraint', 'Valor não permitido para a informação.'),
    (50, 'invalid input syntax for type timestamp', 'Data inválida.'),
    (55, 'invalid input syntax for type date', 'Data inválida.'),
    (56, 'date/time field value out of range', 'Data inválida.'),
    (60, 'invalid input syntax for type', 'Número inválido.'),
    (65, 'invalid number', 'Número inválido.'),
    (70, 'relation "%" does not exist', 'Objeto do banco de dados não encontrado.'),
    (80, 'column "%" does not exist', 'Coluna não encontrada no banco de dados.'),
    (90, 'function % does not exist', 'Função do banco de dados não encontrada.'),
    (100, 'could not obtain lock', 'O banco de dados está em uso por outro usuário. Tente novamente.'),
    (105, 'deadlock detected', 'O banco de dados está em uso por outro usuário. Tente novamente.'),
    (110, 'read-only transaction', 'O banco de dados está aberto somente para leitura.'),
    (120, 'role not enabled', 'Não foi possível habilitar a função de acesso do sistema.'),
    (130, 'ledger is append-only', 'Movimentos de estoque não podem ser alterados nem excluídos.');

-- Texts not listed get a general message followed by the first line of the text (at most
-- 200 characters of it). Errors are translated also before the role is enabled.
CREATE FUNCTION orvek.pkg_erro__mensagem_erro(p_erro text) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT coalesce(
        (SELECT mensagem FROM orvek.erro_padrao
          WHERE p_erro ILIKE '%' || padrao || '%'
          ORDER BY ordem LIMIT 1),
        (SELECT 'Ocorreu um erro no banco de dados.' || chr(10)
                || CASE WHEN length(linha) > 200 THEN left(linha, 200) || '...' ELSE linha END
           FROM (SELECT btrim(split_part(p_erro, chr(10), 1), E' \t\r') AS linha) l))
$$;

------------------------------------------------------------------------------------------
-- Registers
------------------------------------------------------------------------------------------

CREATE TABLE orvek_fis.empresa (
    codigo_empresa integer PRIMARY KEY,
    razao_social   text NOT NULL,
    nome_fantasia  text,
    cnpj           text,
    logotipo       bytea              -- a BMP picture
);

CREATE TABLE orvek_mat.unidade_medida (
    codigo_unidade_medida text PRIMARY KEY,
    descricao             text NOT NULL
);

CREATE TABLE orvek_mat.familia (
    codigo_familia integer PRIMARY KEY,
    nome           text NOT NULL
);

CREATE TABLE orvek_mat.grupo (
    codigo_grupo   integer PRIMARY KEY,
    codigo_familia integer NOT NULL REFERENCES orvek_mat.familia,
    nome           text NOT NULL
);
CREATE INDEX grupo_familia ON orvek_mat.grupo (codigo_familia);

CREATE TABLE orvek_mat.material (
    codigo_material       integer PRIMARY KEY,
    nome                  text NOT NULL,
    codigo_unidade_medida text NOT NULL REFERENCES orvek_mat.unidade_medida,
    codigo_familia        integer NOT NULL REFERENCES orvek_mat.familia,
    codigo_grupo          integer NOT NULL REFERENCES orvek_mat.grupo,
    aplicacao_direta      integer NOT NULL DEFAULT 0 CHECK (aplicacao_direta IN (0, 1))
);
CREATE INDEX material_nome ON orvek_mat.material (nome);

CREATE TABLE orvek_mat.almoxarifado (
    codigo_almoxarifado integer PRIMARY KEY,
    codigo_empresa      integer NOT NULL REFERENCES orvek_fis.empresa,
    nome                text NOT NULL,
    descricao           text NOT NULL,
    ativo               integer NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

CREATE TABLE orvek_mat.tipo_movimentacao (
    codigo_tipo_movimentacao integer PRIMARY KEY,
    descricao                text NOT NULL,
    operacao                 text NOT NULL CHECK (operacao IN ('E', 'S'))
);

CREATE TABLE orvek_mat.fornecedor (
    codigo_fornecedor integer PRIMARY KEY,
    razao_social      text NOT NULL,
    cnpj              text
);

CREATE TABLE orvek_fin.cliente (
    codigo_cliente integer PRIMARY KEY,
    razao_social   text NOT NULL,
    cnpj           text
);

CREATE TABLE orvek_ger.objeto_custo (
    codigo_objeto_custo integer PRIMARY KEY,
    descricao           text NOT NULL
);

-- An entry invoice comes from a supplier or, for a customer's return, from a customer.
CREATE TABLE orvek_mat.nota_entrada (
    sequencial_nota_entrada integer PRIMARY KEY,
    codigo_empresa          integer NOT NULL REFERENCES orvek_fis.empresa,
    numero_nota             text NOT NULL,
    serie                   text,
    data_emissao            timestamp(0) NOT NULL,
    data_entrada            timestamp(0) NOT NULL,
    codigo_fornecedor       integer REFERENCES orvek_mat.fornecedor,
    codigo_cliente          integer REFERENCES orvek_fin.cliente,
    CHECK (codigo_fornecedor IS NULL OR codigo_cliente IS NULL)
);

------------------------------------------------------------------------------------------
-- Stock ledger
------------------------------------------------------------------------------------------

-- One row per movement, quantities always >= 0, OPERACAO tells the direction.
CREATE TABLE orvek_mat.conta_corrente_estoque (
    sequencial_material      integer PRIMARY KEY,
    codigo_empresa           integer NOT NULL REFERENCES orvek_fis.empresa,
    codigo_material          integer NOT NULL REFERENCES orvek_mat.material,
    codigo_almoxarifado      integer NOT NULL REFERENCES orvek_mat.almoxarifado,
    data_saldo               timestamp(0) NOT NULL,
    documento                text,
    operacao                 text NOT NULL CHECK (operacao IN ('E', 'S')),
    especie                  text NOT NULL,
    quantidade               numeric NOT NULL CHECK (quantidade >= 0),
    valor_unitario           numeric,
    codigo_objeto_custo      integer REFERENCES orvek_ger.objeto_custo,
    codigo_tipo_movimentacao integer REFERENCES orvek_mat.tipo_movimentacao
);
CREATE INDEX cce_almoxarifado ON orvek_mat.conta_corrente_estoque
    (codigo_material, codigo_almoxarifado, data_saldo, sequencial_material);
CREATE INDEX cce_data ON orvek_mat.conta_corrente_estoque (data_saldo);

-- Running figures after each movement, kept by the trigger below; nothing else writes
-- them. Apart from the ledger, so a load writes each movement once and its figures once:
--   saldo_almoxarifado  quantity of the material in the warehouse after this movement
--   saldo_empresa       quantity of the material in the whole company after this movement
--   custo_medio         moving average unit cost of the material in the company after it
-- "After" follows the ledger order: DATA_SALDO, then SEQUENCIAL_MATERIAL.
CREATE TABLE orvek_mat.saldo_movimento (
    sequencial_material integer NOT NULL,
    codigo_material     integer NOT NULL,
    codigo_almoxarifado integer NOT NULL,
    codigo_empresa      integer NOT NULL,
    data_saldo          timestamp(0) NOT NULL,
    saldo_almoxarifado  numeric NOT NULL,
    saldo_empresa       numeric NOT NULL,
    custo_medio         numeric
);
-- The functions below each read one entry of these indexes.
CREATE INDEX saldo_movimento_almoxarifado ON orvek_mat.saldo_movimento
    (codigo_material, codigo_almoxarifado, data_saldo, sequencial_material) INCLUDE (saldo_almoxarifado);
CREATE INDEX saldo_movimento_empresa ON orvek_mat.saldo_movimento
    (codigo_material, codigo_empresa, data_saldo, sequencial_material) INCLUDE (custo_medio);

-- Recomputes the running figures of every material that the inserted rows touch, so an
-- insert out of date order, or a bulk load, leaves them right.
-- Average cost rules (moving weighted average per material and company, all warehouses,
-- in ledger order), the same as the SQLite server's:
--   - An entry with a unit value and a quantity > 0 recomputes it, when the company's
--     quantity after the entry is > 0, as (base * average + quantity * unit) / (base +
--     quantity), where base is the quantity before the entry. Stock at or below zero
--     carries no value, and stock whose cost is still unknown neither: base is then 0 and
--     the average restarts at the entry's unit value.
--   - An entry that leaves the company's quantity at or below zero, an entry without unit
--     value or of quantity 0, every exit and every transfer between warehouses (TRA, TRM,
--     which keep the company's stock) leave the average unchanged.
--   - Before the first entry with a value the average is unknown (NULL).
CREATE FUNCTION orvek_mat.cce_recalcula() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_materiais integer[];
    r           record;
    v_material  integer;
    v_empresa   integer;
    v_qtd       numeric;
    v_custo     numeric;
    v_base      numeric;
    v_seqs      integer[] := '{}';
    v_qtds      numeric[] := '{}';
    v_custos    numeric[] := '{}';
BEGIN
    SELECT array_agg(DISTINCT codigo_material) INTO v_materiais FROM novos;
    DELETE FROM orvek_mat.saldo_movimento WHERE codigo_material = ANY (v_materiais);
    FOR r IN SELECT c.sequencial_material, c.codigo_material, c.codigo_empresa, c.operacao,
                    c.especie, c.quantidade, c.valor_unitario
               FROM orvek_mat.conta_corrente_estoque c
              WHERE c.codigo_material = ANY (v_materiais)
              ORDER BY c.codigo_material, c.codigo_empresa, c.data_saldo, c.sequencial_material
    LOOP
        IF r.codigo_material IS DISTINCT FROM v_material OR r.codigo_empresa IS DISTINCT FROM v_empresa THEN
            v_material := r.codigo_material;
            v_empresa := r.codigo_empresa;
            v_qtd := 0;
            v_custo := NULL;
        END IF;
        IF r.operacao = 'E' THEN
            IF r.especie NOT IN ('TRA', 'TRM') AND r.valor_unitario IS NOT NULL
               AND r.quantidade > 0 AND v_qtd + r.quantidade > 0 THEN
                v_base := CASE WHEN v_custo IS NOT NULL AND v_qtd > 0 THEN v_qtd ELSE 0 END;
                v_custo := (v_base * coalesce(v_custo, 0) + r.quantidade * r.valor_unitario)
                           / (v_base + r.quantidade);
            END IF;
            v_qtd := v_qtd + r.quantidade;
        ELSE
            v_qtd := v_qtd - r.quantidade;
        END IF;
        v_seqs := v_seqs || r.sequencial_material;
        v_qtds := v_qtds || v_qtd;
        v_custos := v_custos || v_custo;
    END LOOP;

    -- Every movement of these materials is in the arrays, so the warehouse partitions
    -- of the window are whole.
    INSERT INTO orvek_mat.saldo_movimento
           (sequencial_material, codigo_material, codigo_almoxarifado, codigo_empresa, data_saldo,
            saldo_almoxarifado, saldo_empresa, custo_medio)
    SELECT c.sequencial_material, c.codigo_material, c.codigo_almoxarifado, c.codigo_empresa, c.data_saldo,
           sum(CASE c.operacao WHEN 'E' THEN c.quantidade ELSE -c.quantidade END)
               OVER (PARTITION BY c.codigo_material, c.codigo_almoxarifado
                     ORDER BY c.data_saldo, c.sequencial_material ROWS UNBOUNDED PRECEDING),
           e.saldo_empresa, e.custo_medio
      FROM unnest(v_seqs, v_qtds, v_custos) AS e (seq, saldo_empresa, custo_medio)
      JOIN orvek_mat.conta_corrente_estoque c ON c.sequencial_material = e.seq;
    RETURN NULL;
END $$;

CREATE TRIGGER cce_recalcula AFTER INSERT ON orvek_mat.conta_corrente_estoque
    REFERENCING NEW TABLE AS novos
    FOR EACH STATEMENT EXECUTE FUNCTION orvek_mat.cce_recalcula();

-- The running figures hold only for inserts; changing or removing a movement would leave
-- them wrong, so the ledger only grows.
CREATE FUNCTION orvek_mat.cce_somente_inclusao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'stock ledger is append-only: movements cannot be %',
        CASE TG_OP WHEN 'UPDATE' THEN 'changed' ELSE 'deleted' END;
END $$;

CREATE TRIGGER cce_sem_alteracao
    BEFORE UPDATE OF sequencial_material, codigo_empresa, codigo_material, codigo_almoxarifado,
                     data_saldo, operacao, especie, quantidade, valor_unitario
    ON orvek_mat.conta_corrente_estoque
    FOR EACH ROW EXECUTE FUNCTION orvek_mat.cce_somente_inclusao();
CREATE TRIGGER cce_sem_exclusao BEFORE DELETE OR TRUNCATE ON orvek_mat.conta_corrente_estoque
    FOR EACH STATEMENT EXECUTE FUNCTION orvek_mat.cce_somente_inclusao();

-- An item of an entry invoice, and the movement it produced.
CREATE TABLE orvek_mat.item_entrada (
    sequencial_nota_entrada integer NOT NULL REFERENCES orvek_mat.nota_entrada,
    sequencial_material     integer NOT NULL UNIQUE REFERENCES orvek_mat.conta_corrente_estoque,
    codigo_material         integer NOT NULL REFERENCES orvek_mat.material,
    quantidade              numeric NOT NULL,
    valor_unitario          numeric NOT NULL,
    PRIMARY KEY (sequencial_nota_entrada, sequencial_material)
);

-- Left joins on purpose: every movement has its material and warehouse (foreign keys, not
-- null), so the rows are those of inner joins, and a statement that reads no column of
-- material or warehouse skips those joins. The per-material sums of the movement report
-- do; with inner joins their kept plan scanned the material table once per movement.
CREATE VIEW orvek_mat.v_conta_corrente_estoque AS
SELECT c.sequencial_material,
       c.codigo_material,
       m.codigo_familia,
       m.codigo_grupo,
       c.codigo_almoxarifado,
       a.descricao AS descricao_almoxarifado,
       c.data_saldo,
       c.documento,
       c.operacao,
       c.especie,
       c.quantidade,
       c.valor_unitario,
       c.quantidade * c.valor_unitario AS valor_total,
       c.codigo_empresa,
       c.codigo_objeto_custo,
       c.codigo_tipo_movimentacao
  FROM orvek_mat.conta_corrente_estoque c
  LEFT JOIN orvek_mat.material m ON m.codigo_material = c.codigo_material
  LEFT JOIN orvek_mat.almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado;

-- Balances and average costs: each call reads one index entry. Codes are taken as double
-- precision so that integer, numeric and floating-point arguments all reach them.
-- PL/pgSQL keeps the plan of its query for the whole connection; a plain SQL function
-- would plan it again in every statement that calls it, which doubles the time of a call
-- from the client. Parallel safe: they only read, so statements calling them for every row
-- (the movement report) may still get parallel plans.

-- Quantity of the material in the warehouse before the moment; null when none moved.
CREATE FUNCTION orvek_mat.saldo_anterior(p_material double precision, p_almoxarifado double precision,
                                         p_data timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT saldo_almoxarifado FROM orvek_mat.saldo_movimento
             WHERE codigo_material = p_material::integer AND codigo_almoxarifado = p_almoxarifado::integer
               AND data_saldo < p_data
             ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1);
END $$;

-- Quantity of the material in the warehouse at the moment (movements up to and at it).
CREATE FUNCTION orvek_mat.estoque_atual_almoxarifado(p_material double precision,
                                                     p_almoxarifado double precision,
                                                     p_data timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT saldo_almoxarifado FROM orvek_mat.saldo_movimento
             WHERE codigo_material = p_material::integer AND codigo_almoxarifado = p_almoxarifado::integer
               AND data_saldo <= p_data
             ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1);
END $$;

-- Average unit cost of the material in the company after its movements up to and at the
-- moment; null when it has none.
CREATE FUNCTION orvek_mat.custo_medio(p_material double precision, p_data timestamp,
                                      p_empresa double precision) RETURNS numeric
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT custo_medio FROM orvek_mat.saldo_movimento
             WHERE codigo_material = p_material::integer AND codigo_empresa = p_empresa::integer
               AND data_saldo <= p_data
             ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1);
END $$;

-- The same strictly before the moment.
CREATE FUNCTION orvek_mat.custo_medio_anterior(p_material double precision, p_data timestamp,
                                               p_empresa double precision) RETURNS numeric
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT custo_medio FROM orvek_mat.saldo_movimento
             WHERE codigo_material = p_material::integer AND codigo_empresa = p_empresa::integer
               AND data_saldo < p_data
             ORDER BY data_saldo DESC, sequencial_material DESC LIMIT 1);
END $$;

------------------------------------------------------------------------------------------
-- Accounting inconsistencies
------------------------------------------------------------------------------------------

CREATE TABLE orvek_fis.inconsistencia_contabilizacao (
    codigo_empresa integer,
    data           timestamp(0),
    chave          integer,
    especie        text,
    documento      text,
    descricao_erro text
);

-- Records the accounting inconsistencies of the current company (of every company when the
-- session has none), replacing what was recorded before for it:
--   - an entry (other than a transfer) of positive quantity without a positive unit value
--     cannot be posted at cost;
--   - a movement after which the warehouse balance is negative leaves the stock account
--     with a credit balance.
CREATE FUNCTION orvek_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_empresa integer := orvek.pkg_orvek__get_empresa();
BEGIN
    DELETE FROM orvek_fis.inconsistencia_contabilizacao
     WHERE v_empresa IS NULL OR codigo_empresa = v_empresa;
    INSERT INTO orvek_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data_saldo, sequencial_material, especie, documento,
           'Entrada sem valor unitário: material ' || codigo_material
           || ', almoxarifado ' || codigo_almoxarifado || '.'
      FROM orvek_mat.conta_corrente_estoque
     WHERE (v_empresa IS NULL OR codigo_empresa = v_empresa)
       AND operacao = 'E' AND especie NOT IN ('TRA', 'TRM') AND quantidade > 0
       AND (valor_unitario IS NULL OR valor_unitario <= 0)
    UNION ALL
    SELECT c.codigo_empresa, c.data_saldo, c.sequencial_material, c.especie, c.documento,
           'Saldo negativo do material ' || c.codigo_material || ' no almoxarifado '
           || c.codigo_almoxarifado || ' após o movimento: '
           || replace(to_char(s.saldo_almoxarifado, 'FM999999999999990.00'), '.', ',') || '.'
      FROM orvek_mat.saldo_movimento s
      JOIN orvek_mat.conta_corrente_estoque c ON c.sequencial_material = s.sequencial_material
     WHERE (v_empresa IS NULL OR s.codigo_empresa = v_empresa) AND s.saldo_almoxarifado < 0;
END $$;

-- Forgets what grava_inconsistencia recorded for the current company.
CREATE FUNCTION orvek_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$
    DELETE FROM orvek_fis.inconsistencia_contabilizacao
     WHERE orvek.pkg_orvek__get_empresa() IS NULL OR codigo_empresa = orvek.pkg_orvek__get_empresa()
$$;

------------------------------------------------------------------------------------------
-- Numeric codes searched as text
------------------------------------------------------------------------------------------

-- The lookup dialogs compare any column with text: Upper("Código") LIKE '%12%' on an
-- integer code. Rather than implicit casts from numbers to text, which would change the
-- meaning of other expressions, Upper/Lower and LIKE get overloads for numbers; their
-- result is the number's plain decimal text.
CREATE FUNCTION public.upper(integer) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT $1::text';
CREATE FUNCTION public.upper(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT $1::text';
CREATE FUNCTION public.lower(integer) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT $1::text';
CREATE FUNCTION public.lower(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT $1::text';
CREATE FUNCTION public.numero_like(integer, text) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS 'SELECT $1::text LIKE $2';
CREATE FUNCTION public.numero_like(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE
    AS 'SELECT $1::text LIKE $2';
CREATE OPERATOR public.~~ (LEFTARG = integer, RIGHTARG = text, FUNCTION = public.numero_like);
CREATE OPERATOR public.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = public.numero_like);

------------------------------------------------------------------------------------------
-- Privileges of the module's role
------------------------------------------------------------------------------------------

GRANT USAGE ON SCHEMA orvek_mat, orvek_fis, orvek_ger, orvek_fin TO orvek_user;
-- The error translation and the role's password check serve a login before the role is
-- enabled; the tables of orvek keep their own grants.
GRANT USAGE ON SCHEMA orvek TO PUBLIC;
GRANT SELECT ON ALL TABLES IN SCHEMA orvek_mat, orvek_fis, orvek_ger, orvek_fin TO orvek_user;
GRANT SELECT, INSERT, DELETE ON orvek.clausula_in, orvek.orvek_session TO orvek_user;
GRANT INSERT, DELETE ON orvek_fis.inconsistencia_contabilizacao TO orvek_user;
