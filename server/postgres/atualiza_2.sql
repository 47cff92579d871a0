-- From version 1: a movement is dated by its day. Movements already dated with a time of
-- day are kept as they are (NOT VALID); new ones are checked.
INSERT INTO orvek.erro_padrao (ordem, padrao, mensagem)
VALUES (35, 'cce_data_sem_hora', 'Movimentos de estoque são datados por dia: a data não pode ter hora.')
ON CONFLICT (ordem) DO NOTHING;
ALTER TABLE orvek_mat.conta_corrente_estoque
    ADD CONSTRAINT cce_data_sem_hora CHECK (data_saldo = date_trunc('day', data_saldo)) NOT VALID;
