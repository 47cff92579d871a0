-- Objects private to each connection, created when it opens (see Connection.cpp).

-- Oracle's LIKE tells upper from lower case.
PRAGMA case_sensitive_like = ON;
PRAGMA foreign_keys = ON;
-- Pages are read, never memory-mapped: a mapped file that shrinks under a reader (a copy
-- or a restore over it) kills the process, where a read gives an error. The report seeks
-- the ledger's indexes row after row, so a larger page cache keeps those pages at hand.
PRAGMA mmap_size = 0;
PRAGMA cache_size = -32768;

-- Parameters a host leaves for the module on its own connection.
CREATE TEMP TABLE orvek__orvek_session (
    name    TEXT,
    c_value TEXT,
    n_value NUMERIC
);

-- Value lists of orvek.clausula_in: rows are seen only by the connection that wrote them.
-- Writes go through the view, whose trigger converts text to number and date with the
-- session's national-language settings (to_number, to_date) and fails on text that does
-- not convert, so the row is not added.
CREATE TEMP TABLE orvek__clausula_in_linha (
    chave    INTEGER,
    numero   NUMERIC,
    data     DATE,
    caracter TEXT
);
CREATE INDEX temp.orvek__clausula_in_chave ON orvek__clausula_in_linha (chave);
CREATE TEMP VIEW orvek__clausula_in AS
    SELECT chave, numero, data, caracter FROM orvek__clausula_in_linha;
CREATE TEMP TRIGGER orvek__clausula_in_insere INSTEAD OF INSERT ON orvek__clausula_in
BEGIN
    INSERT INTO orvek__clausula_in_linha (chave, numero, data, caracter)
    VALUES (NEW.chave, to_number(NEW.numero), to_date(NEW.data), NEW.caracter);
END;
-- Equal rows cannot be told apart, so removing one removes its copies; the statement
-- that asked removes them all anyway.
CREATE TEMP TRIGGER orvek__clausula_in_exclui INSTEAD OF DELETE ON orvek__clausula_in
BEGIN
    DELETE FROM orvek__clausula_in_linha
     WHERE chave IS OLD.chave AND numero IS OLD.numero
       AND data IS OLD.data AND caracter IS OLD.caracter;
END;
