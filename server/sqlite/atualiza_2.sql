-- From version 1: a movement is dated by its day. A table's CHECK cannot be added in
-- place, so a trigger checks new movements under the constraint's name; the movements
-- already there are kept as they are.
INSERT OR IGNORE INTO orvek__erro_padrao (ordem, padrao, mensagem)
VALUES (35, 'cce_data_sem_hora', 'Movimentos de estoque são datados por dia: a data não pode ter hora.');
CREATE TRIGGER orvek_mat__cce_data_sem_hora BEFORE INSERT ON orvek_mat__conta_corrente_estoque
WHEN NEW.data_saldo IS NOT date(NEW.data_saldo)
BEGIN
    SELECT RAISE(ABORT, 'CHECK constraint failed: cce_data_sem_hora');
END;
