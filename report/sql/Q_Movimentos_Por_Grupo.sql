-- The rows of Q_Movimentos.sql (inserted below, P_GRUPO on) group by group: the groups
-- with movements in the period under the criteria, in report order, the movements of each
-- read by the ledger index, so a server that cannot merge the branches in order
-- (PostgreSQL) gives the first group without sorting the period first. Row by row it costs
-- more than the sort: the report reads only its first groups from here, and the rest from
-- Q_Movimentos.sql with P_APOS_GRUPO on. Only the groups that move are walked, so a sparse
-- period or a narrow criterion never probes a whole catalogue.
-- (No apostrophes in these comments: the parameter scan does not skip comments.)
SELECT R.*
  FROM (SELECT A.CODIGO_ALMOXARIFADO, M.NOME, M.CODIGO_MATERIAL
          FROM ORVEK_MAT.ALMOXARIFADO A CROSS JOIN ORVEK_MAT.MATERIAL M
         WHERE EXISTS (
               SELECT 1
                 FROM ORVEK_MAT.V_CONTA_CORRENTE_ESTOQUE C
                WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL
                  AND C.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO
                  AND C.DATA_SALDO BETWEEN :DATA_INICIAL AND :DATA_FINAL
                  /*P_CODIGO_FAMILIA(I)*/ AND C.CODIGO_FAMILIA = DECODE(:FAMILIA, 0, C.CODIGO_FAMILIA, :FAMILIA) /*P_CODIGO_FAMILIA(F)*/
                  /*P_TODOS_GRUPOS(I)*/ AND ((:TODOS_GRUPOS = 1) OR C.CODIGO_GRUPO IN (select numero from orvek.clausula_in c where c.chave = 1)) /*P_TODOS_GRUPOS(F)*/
                  /*P_CODIGO_MATERIAL(I)*/ AND C.CODIGO_MATERIAL = DECODE(:MATERIAL, 0, C.CODIGO_MATERIAL, :MATERIAL) /*P_CODIGO_MATERIAL(F)*/
                  /*P_CODIGO_ALMOXARIFADO(I)*/ AND C.CODIGO_ALMOXARIFADO = DECODE(:ALMOXARIFADO, 0, C.CODIGO_ALMOXARIFADO, :ALMOXARIFADO) /*P_CODIGO_ALMOXARIFADO(F)*/)
         ORDER BY A.CODIGO_ALMOXARIFADO, M.NOME, M.CODIGO_MATERIAL) G
 CROSS JOIN LATERAL (
%1
       ) R
 ORDER BY G.CODIGO_ALMOXARIFADO, G.NOME, G.CODIGO_MATERIAL, R.DATA_SALDO, R.SEQUENCIAL_MATERIAL
