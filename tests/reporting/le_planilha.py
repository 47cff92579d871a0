# Prints an XLSX sheet as JSON for the export tests: the frozen cell, and per row its
# outline level and cells (column, value, number format, kind, bold). Dates come as day counts
# from 30/12/1899, as the report keeps them; texts as spreadsheet programs show them.
import datetime
import json
import sys

import openpyxl
import openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.utils.escape import unescape
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse


# openpyxl undoes only the escape of '_' (and that one wrongly, before the others): the
# texts are read here with every _xHHHH_ undone once, as spreadsheet programs read them.
def textos(xml):
    lidos = []
    for _, no in iterparse(xml):
        if no.tag == "{%s}si" % SHEET_MAIN_NS:
            lidos.append(unescape(Text.from_tree(no).content))
            no.clear()
    return lidos


openpyxl.reader.excel.read_string_table = textos

folha = openpyxl.load_workbook(sys.argv[1]).active
origem = datetime.datetime(1899, 12, 30)
linhas = []
for linha in folha.iter_rows():
    celulas = []
    for c in linha:
        if c.value is None:
            continue
        valor, tipo = c.value, "texto"
        if isinstance(valor, datetime.datetime):
            valor, tipo = (valor - origem).days, "data"
        elif isinstance(valor, (int, float)):
            tipo = "numero"
        celulas.append([c.column - 1, valor, c.number_format, tipo, bool(c.font.b)])
    nivel = folha.row_dimensions[linha[0].row].outline_level if linha else 0
    linhas.append({"nivel": nivel or 0, "celulas": celulas})
json.dump({"congelado": folha.freeze_panes, "titulo": folha.title, "linhas": linhas}, sys.stdout, ensure_ascii=False)
