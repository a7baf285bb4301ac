"""Encrypts workbooks as the spreadsheet application does, for the reader tests, and checks the
result with msoffcrypto-tool, an independent decryptor.

  encrypt_fixture.py agile PASSWORD PLAIN_XLSX INFO_OUT PACKAGE_OUT
      writes a small workbook with openpyxl to PLAIN_XLSX, then the EncryptionInfo and
      EncryptedPackage streams of its agile encryption (AES-256, SHA-512)
  encrypt_fixture.py standard PASSWORD PLAIN_XLSX INFO_OUT PACKAGE_OUT
      the same with standard encryption (AES-128, SHA-1)
  encrypt_fixture.py rc4|rc4cryptoapi PASSWORD STREAM_IN STREAM_OUT
      adds an RC4 (or RC4 CryptoAPI) FILEPASS record to a BIFF8 workbook stream and encrypts
      the stream
  encrypt_fixture.py decrypt PASSWORD FILE OUT
      decrypts FILE with msoffcrypto-tool and prints what xlrd or openpyxl reads from it

Exit status 3 when a module it needs is missing (the C++ test skips then).
"""
import base64
import hashlib
import os
import struct
import sys

try:
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    import msoffcrypto
except ImportError:
    sys.exit(3)


def utf16(password):
    return password.encode('utf-16-le')


def aes_cbc(key, iv, data):
    if len(data) % 16:
        data += b'\0' * (16 - len(data) % 16)
    e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return e.update(data) + e.finalize()


def plain_package(plain_xlsx):
    import openpyxl
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = 'Locked'
    ws['A1'] = 42
    ws['B1'] = 'secret text'
    ws['A2'] = 2.5
    book.save(plain_xlsx)
    with open(plain_xlsx, 'rb') as f:
        return f.read()


CSP = 'Microsoft Enhanced RSA and AES Cryptographic Provider\0'.encode('utf-16-le')


def crypto_api_header(flags, alg, alg_hash, key_bits, provider):
    header = struct.pack('<8I', flags, 0, alg, alg_hash, key_bits, provider, 0, 0) + CSP
    return struct.pack('<II', flags, len(header)) + header


def standard(password, plain_xlsx, info_out, package_out):
    package = plain_package(plain_xlsx)
    salt, verifier = os.urandom(16), os.urandom(16)
    h = hashlib.sha1(salt + utf16(password)).digest()
    for i in range(50000):
        h = hashlib.sha1(struct.pack('<I', i) + h).digest()
    h = hashlib.sha1(h + struct.pack('<I', 0)).digest()
    x1 = hashlib.sha1(bytes(b ^ 0x36 for b in h) + b'\x36' * 44).digest()
    x2 = hashlib.sha1(bytes(b ^ 0x5c for b in h) + b'\x5c' * 44).digest()
    key = (x1 + x2)[:16]
    ecb = lambda data: (lambda e: e.update(data + b'\0' * (-len(data) % 16)) + e.finalize())(
        Cipher(algorithms.AES(key), modes.ECB()).encryptor())
    info = struct.pack('<HH', 4, 2) + crypto_api_header(0x24, 0x660E, 0x8004, 128, 0x18)
    info += struct.pack('<I', 16) + salt + ecb(verifier) + struct.pack('<I', 20) + ecb(hashlib.sha1(verifier).digest())
    with open(info_out, 'wb') as f:
        f.write(info)
    with open(package_out, 'wb') as f:
        f.write(struct.pack('<Q', len(package)) + ecb(package))


def agile(password, plain_xlsx, info_out, package_out):
    package = plain_package(plain_xlsx)

    key_salt, data_salt, secret = os.urandom(16), os.urandom(16), os.urandom(32)
    h = hashlib.sha512(key_salt + utf16(password)).digest()
    for i in range(100000):
        h = hashlib.sha512(struct.pack('<I', i) + h).digest()
    key = lambda block: hashlib.sha512(h + block).digest()[:32]
    verifier = os.urandom(16)
    hash_input = aes_cbc(key(bytes.fromhex('fea7d2763b4b9e79')), key_salt, verifier)
    hash_value = aes_cbc(key(bytes.fromhex('d7aa0f6d3061344e')), key_salt, hashlib.sha512(verifier).digest())
    key_value = aes_cbc(key(bytes.fromhex('146e0be7abacd0d6')), key_salt, secret)

    encrypted = struct.pack('<Q', len(package))
    for i in range(0, len(package), 4096):
        iv = hashlib.sha512(data_salt + struct.pack('<I', i // 4096)).digest()[:16]
        encrypted += aes_cbc(secret, iv, package[i:i + 4096])

    b64 = lambda b: base64.b64encode(b).decode()
    common = ('saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" '
              'cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512"')
    xml = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
           '<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" '
           'xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           '<keyData %s saltValue="%s"/>'
           '<dataIntegrity encryptedHmacKey="%s" encryptedHmacValue="%s"/>'
           '<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">'
           '<p:encryptedKey spinCount="100000" %s saltValue="%s" encryptedVerifierHashInput="%s" '
           'encryptedVerifierHashValue="%s" encryptedKeyValue="%s"/>'
           '</keyEncryptor></keyEncryptors></encryption>') % (
        common, b64(data_salt), b64(os.urandom(64)), b64(os.urandom(64)),
        common, b64(key_salt), b64(hash_input), b64(hash_value), b64(key_value))
    with open(info_out, 'wb') as f:
        f.write(struct.pack('<HHI', 4, 4, 0x40) + xml.encode())
    with open(package_out, 'wb') as f:
        f.write(encrypted)


PLAIN_RECORDS = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rid, size = struct.unpack_from('<HH', stream, pos)
        yield pos, rid, size
        pos += 4 + size


def rc4(password, stream_in, stream_out, crypto_api=False):
    with open(stream_in, 'rb') as f:
        stream = f.read()
    salt, verifier = os.urandom(16), os.urandom(16)
    if crypto_api:
        h0 = hashlib.sha1(salt + utf16(password)).digest()
        key = lambda block: hashlib.sha1(h0 + struct.pack('<I', block)).digest()[:16]
        c = Cipher(algorithms.ARC4(key(0)), mode=None).encryptor()
        data = (struct.pack('<HHH', 1, 4, 2) + crypto_api_header(0x04, 0x6801, 0x8004, 128, 1)
                + struct.pack('<I', 16) + salt + c.update(verifier) + struct.pack('<I', 20)
                + c.update(hashlib.sha1(verifier).digest()))
    else:
        h0 = hashlib.md5(utf16(password)).digest()
        h1 = hashlib.md5((h0[:5] + salt) * 16).digest()
        key = lambda block: hashlib.md5(h1[:5] + struct.pack('<I', block)).digest()
        c = Cipher(algorithms.ARC4(key(0)), mode=None).encryptor()
        data = struct.pack('<HHH', 1, 1, 1) + salt + c.update(verifier) + c.update(hashlib.md5(verifier).digest())
    record = struct.pack('<HH', 0x002F, len(data)) + data

    bof_end = 4 + struct.unpack_from('<H', stream, 2)[0]
    s = bytearray(stream[:bof_end] + record + stream[bof_end:])
    for pos, rid, size in records(bytes(s)):
        if rid == 0x0085:
            offset = struct.unpack_from('<I', s, pos + 4)[0]
            struct.pack_into('<I', s, pos + 4, offset + len(record))

    keystream = b''.join(Cipher(algorithms.ARC4(key(b)), mode=None).encryptor().update(b'\0' * 1024)
                         for b in range(len(s) // 1024 + 1))
    for pos, rid, size in records(bytes(s)):
        if rid in PLAIN_RECORDS:
            continue
        start = pos + 4 + (4 if rid == 0x0085 else 0)
        for i in range(start, min(pos + 4 + size, len(s))):
            s[i] ^= keystream[i]
    with open(stream_out, 'wb') as f:
        f.write(bytes(s))


def decrypt(password, path, out):
    with open(path, 'rb') as f:
        office = msoffcrypto.OfficeFile(f)
        office.load_key(password=password)
        with open(out, 'wb') as o:
            office.decrypt(o)
    with open(out, 'rb') as f:
        head = f.read(2)
    if head == b'PK':
        import openpyxl
        book = openpyxl.load_workbook(out)
        for ws in book.worksheets:
            for row in ws.iter_rows():
                for cell in row:
                    if cell.value is not None:
                        print('%s!%s %r' % (ws.title, cell.coordinate, cell.value))
    else:
        import xlrd
        book = xlrd.open_workbook(out)
        for ws in book.sheets():
            for r in range(ws.nrows):
                for c in range(ws.row_len(r)):
                    if ws.cell(r, c).ctype != xlrd.XL_CELL_EMPTY:
                        print('%s!%s %r' % (ws.name, xlrd.formula.cellname(r, c), ws.cell_value(r, c)))


if __name__ == '__main__':
    modes_ = {
        'agile': agile, 'standard': standard, 'rc4': rc4, 'decrypt': decrypt,
        'rc4cryptoapi': lambda *a: rc4(*a, crypto_api=True),
    }
    modes_[sys.argv[1]](*sys.argv[2:])
