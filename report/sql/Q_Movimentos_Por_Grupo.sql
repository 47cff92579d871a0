-- The rows of Q_Movimentos.sql (inserted below, P_GRUPO on) group by group: warehouses and
-- materials in report order, the movements of each read by the ledger index, so a server
-- that cannot merge the branches in order (PostgreSQL) gives the first group without
-- sorting the period first. Row by row it costs more than the sort: the report reads only
-- its first groups from here, and the rest from Q_Movimentos.sql with P_APOS_GRUPO on.
-- (No apostrophes in these comments: the parameter scan does not skip comments.)
SELECT R.*
  FROM (SELECT A.CODIGO_ALMOXARIFADO, M.NOME, M.CODIGO_MATERIAL
          FROM ORVEK_MAT.ALMOXARIFADO A CROSS JOIN ORVEK_MAT.MATERIAL M
         ORDER BY A.CODIGO_ALMOXARIFADO, M.NOME, M.CODIGO_MATERIAL) G
 CROSS JOIN LATERAL (
%1
       ) R
 ORDER BY G.CODIGO_ALMOXARIFADO, G.NOME, G.CODIGO_MATERIAL, R.DATA_SALDO, R.SEQUENCIAL_MATERIAL
