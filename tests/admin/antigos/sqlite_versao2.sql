-- Schema of the stock database on SQLite.
--
-- Naming: SQLite has no schemas, so an object s.x of the server is the table s__x, and a
-- package function s.p.f is the function s__p__f. The engine reads the schema names it
-- rewrites from dbe_schemas when it connects.
-- Dates are ISO text: 'YYYY-MM-DD' for a date without time, 'YYYY-MM-DD HH:MM:SS'
-- otherwise, so that text comparison orders them. Columns holding dates are declared DATE
-- so that the engine hands them back as dates.
-- Per-connection objects (orvek.clausula_in, orvek.orvek_session) and the functions live in
-- the C++ side of the server: they are created on every connection, not stored here.

CREATE TABLE dbe_schemas (
    name TEXT PRIMARY KEY
);
INSERT INTO dbe_schemas (name) VALUES ('orvek'), ('orvek_mat'), ('orvek_fis'), ('orvek_ger'), ('orvek_fin');

-- Password-protected roles. The password is kept as SHA-256(salt || password), both in hex.
CREATE TABLE orvek__papel (
    nome       TEXT PRIMARY KEY COLLATE NOCASE,
    sal        TEXT NOT NULL,
    hash_senha TEXT NOT NULL
);

-- Known raw error texts (matched as substrings, without regard to case, lowest ordem first)
-- and the message the user is shown for each. Texts not listed get a general message.
CREATE TABLE orvek__erro_padrao (
    ordem    INTEGER PRIMARY KEY,
    padrao   TEXT NOT NULL,
    mensagem TEXT NOT NULL
);
INSERT INTO orvek__erro_padrao (ordem, padrao, mensagem) VALUES
    (10, 'UNIQUE constraint failed', 'Registro já cadastrado: a informação não pode ser duplicada.'),
    (20, 'FOREIGN KEY constraint failed', 'Operação não permitida: o registro está relacionado a outras informações.'),
    (30, 'NOT NULL constraint failed', 'Informação obrigatória não preenchida.'),
    (35, 'cce_data_sem_hora', 'Movimentos de estoque são datados por dia: a data não pode ter hora.'),
    (40, 'CHECK constraint failed', 'Valor não permitido para a informação.'),
    (50, 'invalid number', 'Número inválido.'),
    (60, 'invalid date', 'Data inválida.'),
    (70, 'no such table', 'Objeto do banco de dados não encontrado.'),
    (80, 'no such column', 'Coluna não encontrada no banco de dados.'),
    (90, 'no such function', 'Função do banco de dados não encontrada.'),
    (100, 'database is locked', 'O banco de dados está em uso por outro usuário. Tente novamente.'),
    (110, 'readonly database', 'O banco de dados está aberto somente para leitura.'),
    (120, 'role not enabled', 'Não foi possível habilitar a função de acesso do sistema.'),
    (130, 'ledger is append-only', 'Movimentos de estoque não podem ser alterados nem excluídos.');

CREATE TABLE orvek_fis__empresa (
    codigo_empresa INTEGER PRIMARY KEY,
    razao_social   TEXT NOT NULL,
    nome_fantasia  TEXT,
    cnpj           TEXT,
    logotipo       BLOB              -- a BMP picture
);

CREATE TABLE orvek_mat__unidade_medida (
    codigo_unidade_medida TEXT PRIMARY KEY,
    descricao             TEXT NOT NULL
);

CREATE TABLE orvek_mat__familia (
    codigo_familia INTEGER PRIMARY KEY,
    nome           TEXT NOT NULL
);

CREATE TABLE orvek_mat__grupo (
    codigo_grupo   INTEGER PRIMARY KEY,
    codigo_familia INTEGER NOT NULL REFERENCES orvek_mat__familia,
    nome           TEXT NOT NULL
);
CREATE INDEX orvek_mat__grupo_familia ON orvek_mat__grupo (codigo_familia);

CREATE TABLE orvek_mat__material (
    codigo_material       INTEGER PRIMARY KEY,
    nome                  TEXT NOT NULL,
    codigo_unidade_medida TEXT NOT NULL REFERENCES orvek_mat__unidade_medida,
    codigo_familia        INTEGER NOT NULL REFERENCES orvek_mat__familia,
    codigo_grupo          INTEGER NOT NULL REFERENCES orvek_mat__grupo,
    aplicacao_direta      INTEGER NOT NULL DEFAULT 0 CHECK (aplicacao_direta IN (0, 1))
);
CREATE INDEX orvek_mat__material_nome ON orvek_mat__material (nome);

CREATE TABLE orvek_mat__almoxarifado (
    codigo_almoxarifado INTEGER PRIMARY KEY,
    codigo_empresa      INTEGER NOT NULL REFERENCES orvek_fis__empresa,
    nome                TEXT NOT NULL,
    descricao           TEXT NOT NULL,
    ativo               INTEGER NOT NULL DEFAULT 1 CHECK (ativo IN (0, 1))
);

CREATE TABLE orvek_mat__tipo_movimentacao (
    codigo_tipo_movimentacao INTEGER PRIMARY KEY,
    descricao                TEXT NOT NULL,
    operacao                 TEXT NOT NULL CHECK (operacao IN ('E', 'S'))
);

CREATE TABLE orvek_mat__fornecedor (
    codigo_fornecedor INTEGER PRIMARY KEY,
    razao_social      TEXT NOT NULL,
    cnpj              TEXT
);

CREATE TABLE orvek_fin__cliente (
    codigo_cliente INTEGER PRIMARY KEY,
    razao_social   TEXT NOT NULL,
    cnpj           TEXT
);

CREATE TABLE orvek_ger__objeto_custo (
    codigo_objeto_custo INTEGER PRIMARY KEY,
    descricao           TEXT NOT NULL
);

-- An entry invoice comes from a supplier or, for a customer's return, from a customer.
CREATE TABLE orvek_mat__nota_entrada (
    sequencial_nota_entrada INTEGER PRIMARY KEY,
    codigo_empresa          INTEGER NOT NULL REFERENCES orvek_fis__empresa,
    numero_nota             TEXT NOT NULL,
    serie                   TEXT,
    data_emissao            DATE NOT NULL,
    data_entrada            DATE NOT NULL,
    codigo_fornecedor       INTEGER REFERENCES orvek_mat__fornecedor,
    codigo_cliente          INTEGER REFERENCES orvek_fin__cliente,
    CHECK (codigo_fornecedor IS NULL OR codigo_cliente IS NULL)
);

-- The stock ledger: one row per movement, quantities always >= 0, OPERACAO tells the
-- direction. The last three columns are running figures kept by the trigger below and the
-- C++ side (see the rules there); nothing else writes them:
--   saldo_almoxarifado  quantity of the material in the warehouse after this movement
--   saldo_empresa       quantity of the material in the whole company after this movement
--   custo_medio         moving average unit cost of the material in the company after it
-- "After" follows the ledger order: DATA_SALDO, then SEQUENCIAL_MATERIAL.
CREATE TABLE orvek_mat__conta_corrente_estoque (
    sequencial_material      INTEGER PRIMARY KEY,
    codigo_empresa           INTEGER NOT NULL REFERENCES orvek_fis__empresa,
    codigo_material          INTEGER NOT NULL REFERENCES orvek_mat__material,
    codigo_almoxarifado      INTEGER NOT NULL REFERENCES orvek_mat__almoxarifado,
    data_saldo               DATE NOT NULL,
    documento                TEXT,
    operacao                 TEXT NOT NULL CHECK (operacao IN ('E', 'S')),
    especie                  TEXT NOT NULL,
    quantidade               NUMERIC NOT NULL CHECK (quantidade >= 0),
    valor_unitario           NUMERIC,
    codigo_objeto_custo      INTEGER REFERENCES orvek_ger__objeto_custo,
    codigo_tipo_movimentacao INTEGER REFERENCES orvek_mat__tipo_movimentacao,
    saldo_almoxarifado       NUMERIC,
    saldo_empresa            NUMERIC,
    custo_medio              NUMERIC,
    -- A movement belongs to a day: with a time of day it would fall after the last day
    -- of every period that ends on its day, and no report would list it.
    CONSTRAINT cce_data_sem_hora CHECK (data_saldo = date(data_saldo))
);
-- The columns after the sequence change no order: they let a material's sums over a period
-- in a warehouse (the movement report's summary) read the index alone. None of them is
-- ever updated, so the running figures the triggers rewrite leave the index alone.
CREATE INDEX orvek_mat__cce_almoxarifado
    ON orvek_mat__conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, sequencial_material,
                                          operacao, quantidade, valor_unitario);
CREATE INDEX orvek_mat__cce_empresa
    ON orvek_mat__conta_corrente_estoque (codigo_material, codigo_empresa, data_saldo, sequencial_material);
CREATE INDEX orvek_mat__cce_data ON orvek_mat__conta_corrente_estoque (data_saldo);

-- The running figures of the new movement and of every later one it changes (a movement
-- may arrive out of date order) are set by the C++ side of the server.
CREATE TRIGGER orvek_mat__cce_figuras AFTER INSERT ON orvek_mat__conta_corrente_estoque
BEGIN
    SELECT orvek_mat__registra_movimento(NEW.sequencial_material, NEW.codigo_material,
                                         NEW.codigo_almoxarifado, NEW.codigo_empresa,
                                         NEW.data_saldo, NEW.operacao, NEW.quantidade);
END;

-- The running figures hold only for inserts; changing or removing a movement would leave
-- them wrong, so the ledger only grows.
CREATE TRIGGER orvek_mat__cce_sem_alteracao
BEFORE UPDATE OF sequencial_material, codigo_empresa, codigo_material, codigo_almoxarifado,
                 data_saldo, operacao, especie, quantidade, valor_unitario
    ON orvek_mat__conta_corrente_estoque
BEGIN
    SELECT RAISE(ABORT, 'stock ledger is append-only: movements cannot be changed');
END;
CREATE TRIGGER orvek_mat__cce_sem_exclusao BEFORE DELETE ON orvek_mat__conta_corrente_estoque
BEGIN
    SELECT RAISE(ABORT, 'stock ledger is append-only: movements cannot be deleted');
END;

-- An item of an entry invoice, and the movement it produced.
CREATE TABLE orvek_mat__item_entrada (
    sequencial_nota_entrada INTEGER NOT NULL REFERENCES orvek_mat__nota_entrada,
    sequencial_material     INTEGER NOT NULL UNIQUE REFERENCES orvek_mat__conta_corrente_estoque,
    codigo_material         INTEGER NOT NULL REFERENCES orvek_mat__material,
    quantidade              NUMERIC NOT NULL,
    valor_unitario          NUMERIC NOT NULL,
    PRIMARY KEY (sequencial_nota_entrada, sequencial_material)
);

CREATE VIEW orvek_mat__v_conta_corrente_estoque AS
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
  FROM orvek_mat__conta_corrente_estoque c
  JOIN orvek_mat__material m ON m.codigo_material = c.codigo_material
  JOIN orvek_mat__almoxarifado a ON a.codigo_almoxarifado = c.codigo_almoxarifado;

CREATE TABLE orvek_fis__inconsistencia_contabilizacao (
    codigo_empresa INTEGER,
    data           DATE,
    chave          INTEGER,
    especie        TEXT,
    documento      TEXT,
    descricao_erro TEXT
);
