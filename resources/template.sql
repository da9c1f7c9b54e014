-- Schema of the template library st007.ace. Every new library is a byte copy
-- of the file built from this script.
PRAGMA journal_mode = DELETE;
PRAGMA application_id = 1231973207;
PRAGMA user_version = 3;

BEGIN;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Pub" (
    "Pub" TEXT COLLATE NOCASE CHECK ("Pub" IS NULL OR length("Pub") <= 50),
    "PubID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Pub:Index" ON "Pub" ("Pub" COLLATE NOCASE);
CREATE UNIQUE INDEX "Pub:ID" ON "Pub" ("PubID");
CREATE VIEW "QPub" AS
    SELECT "Pub", "PubID", keycount AS KeyCount FROM "Pub" ORDER BY "Pub" COLLATE NOCASE;
CREATE TRIGGER "QPub:insert" INSTEAD OF INSERT ON "QPub" BEGIN
    INSERT INTO "Pub" ("Pub", keycount) VALUES (NEW."Pub", COALESCE(NEW.KeyCount, 0));
END;
CREATE TRIGGER "QPub:update" INSTEAD OF UPDATE ON "QPub" BEGIN
    UPDATE "Pub" SET "Pub" = NEW."Pub", keycount = NEW.KeyCount WHERE "PubID" = OLD."PubID";
END;
CREATE TRIGGER "QPub:delete" INSTEAD OF DELETE ON "QPub" BEGIN
    DELETE FROM "Pub" WHERE "PubID" = OLD."PubID";
END;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Location" (
    "Location" TEXT COLLATE NOCASE CHECK ("Location" IS NULL OR length("Location") <= 50),
    "LocID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Location:Index" ON "Location" ("Location" COLLATE NOCASE);
CREATE UNIQUE INDEX "Location:ID" ON "Location" ("LocID");
CREATE VIEW "QLocation" AS
    SELECT "Location", "LocID", keycount AS KeyCount FROM "Location" ORDER BY "Location" COLLATE NOCASE;
CREATE TRIGGER "QLocation:insert" INSTEAD OF INSERT ON "QLocation" BEGIN
    INSERT INTO "Location" ("Location", keycount) VALUES (NEW."Location", COALESCE(NEW.KeyCount, 0));
END;
CREATE TRIGGER "QLocation:update" INSTEAD OF UPDATE ON "QLocation" BEGIN
    UPDATE "Location" SET "Location" = NEW."Location", keycount = NEW.KeyCount WHERE "LocID" = OLD."LocID";
END;
CREATE TRIGGER "QLocation:delete" INSTEAD OF DELETE ON "QLocation" BEGIN
    DELETE FROM "Location" WHERE "LocID" = OLD."LocID";
END;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Catagory" (
    "Catagory" TEXT COLLATE NOCASE CHECK ("Catagory" IS NULL OR length("Catagory") <= 50),
    "CatagoryID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Catagory:Index" ON "Catagory" ("Catagory" COLLATE NOCASE);
CREATE UNIQUE INDEX "Catagory:ID" ON "Catagory" ("CatagoryID");
CREATE VIEW "QCatagory" AS
    SELECT "Catagory", "CatagoryID", keycount AS KeyCount FROM "Catagory" ORDER BY "Catagory" COLLATE NOCASE;
CREATE TRIGGER "QCatagory:insert" INSTEAD OF INSERT ON "QCatagory" BEGIN
    INSERT INTO "Catagory" ("Catagory", keycount) VALUES (NEW."Catagory", COALESCE(NEW.KeyCount, 0));
END;
CREATE TRIGGER "QCatagory:update" INSTEAD OF UPDATE ON "QCatagory" BEGIN
    UPDATE "Catagory" SET "Catagory" = NEW."Catagory", keycount = NEW.KeyCount WHERE "CatagoryID" = OLD."CatagoryID";
END;
CREATE TRIGGER "QCatagory:delete" INSTEAD OF DELETE ON "QCatagory" BEGIN
    DELETE FROM "Catagory" WHERE "CatagoryID" = OLD."CatagoryID";
END;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Charactor" (
    "Char" TEXT COLLATE NOCASE CHECK ("Char" IS NULL OR length("Char") <= 50),
    "CharID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647),
    HeroVillain INTEGER CHECK (HeroVillain IS NULL OR HeroVillain IN (0, 1))
) STRICT;
CREATE UNIQUE INDEX "Charactor:Index" ON "Charactor" ("Char" COLLATE NOCASE);
CREATE UNIQUE INDEX "Charactor:ID" ON "Charactor" ("CharID");
CREATE VIEW "QCharactor" AS
    SELECT "Char", "CharID", keycount AS KeyCount, HeroVillain FROM "Charactor" ORDER BY "Char" COLLATE NOCASE;
CREATE TRIGGER "QCharactor:insert" INSTEAD OF INSERT ON "QCharactor" BEGIN
    INSERT INTO "Charactor" ("Char", keycount, HeroVillain) VALUES (NEW."Char", COALESCE(NEW.KeyCount, 0), NEW.HeroVillain);
END;
CREATE TRIGGER "QCharactor:update" INSTEAD OF UPDATE ON "QCharactor" BEGIN
    UPDATE "Charactor" SET "Char" = NEW."Char", keycount = NEW.KeyCount, HeroVillain = NEW.HeroVillain WHERE "CharID" = OLD."CharID";
END;
CREATE TRIGGER "QCharactor:delete" INSTEAD OF DELETE ON "QCharactor" BEGIN
    DELETE FROM "Charactor" WHERE "CharID" = OLD."CharID";
END;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Artist" (
    "Artist" TEXT COLLATE NOCASE CHECK ("Artist" IS NULL OR length("Artist") <= 50),
    "ArtistID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Artist:Index" ON "Artist" ("Artist" COLLATE NOCASE);
CREATE UNIQUE INDEX "Artist:ID" ON "Artist" ("ArtistID");
CREATE VIEW "QArtist" AS
    SELECT "Artist", "ArtistID", keycount AS KeyCount FROM "Artist" ORDER BY "Artist" COLLATE NOCASE;
CREATE TRIGGER "QArtist:insert" INSTEAD OF INSERT ON "QArtist" BEGIN
    INSERT INTO "Artist" ("Artist", keycount) VALUES (NEW."Artist", COALESCE(NEW.KeyCount, 0));
END;
CREATE TRIGGER "QArtist:update" INSTEAD OF UPDATE ON "QArtist" BEGIN
    UPDATE "Artist" SET "Artist" = NEW."Artist", keycount = NEW.KeyCount WHERE "ArtistID" = OLD."ArtistID";
END;
CREATE TRIGGER "QArtist:delete" INSTEAD OF DELETE ON "QArtist" BEGIN
    DELETE FROM "Artist" WHERE "ArtistID" = OLD."ArtistID";
END;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Writer" (
    "Writer" TEXT COLLATE NOCASE CHECK ("Writer" IS NULL OR length("Writer") <= 50),
    "WriterID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Writer:Index" ON "Writer" ("Writer" COLLATE NOCASE);
CREATE UNIQUE INDEX "Writer:ID" ON "Writer" ("WriterID");
CREATE VIEW "QWriter" AS
    SELECT "Writer", "WriterID", keycount AS KeyCount FROM "Writer" ORDER BY "Writer" COLLATE NOCASE;
CREATE TRIGGER "QWriter:insert" INSTEAD OF INSERT ON "QWriter" BEGIN
    INSERT INTO "Writer" ("Writer", keycount) VALUES (NEW."Writer", COALESCE(NEW.KeyCount, 0));
END;
CREATE TRIGGER "QWriter:update" INSTEAD OF UPDATE ON "QWriter" BEGIN
    UPDATE "Writer" SET "Writer" = NEW."Writer", keycount = NEW.KeyCount WHERE "WriterID" = OLD."WriterID";
END;
CREATE TRIGGER "QWriter:delete" INSTEAD OF DELETE ON "QWriter" BEGIN
    DELETE FROM "Writer" WHERE "WriterID" = OLD."WriterID";
END;

-- Names that issues refer to by key: the name at position 0, the key at 1.
CREATE TABLE "Inker" (
    "Inker" TEXT COLLATE NOCASE CHECK ("Inker" IS NULL OR length("Inker") <= 50),
    "InkID" INTEGER PRIMARY KEY AUTOINCREMENT,
    keycount INTEGER CHECK (keycount IS NULL OR keycount BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Inker:Index" ON "Inker" ("Inker" COLLATE NOCASE);
CREATE UNIQUE INDEX "Inker:ID" ON "Inker" ("InkID");
CREATE VIEW "QInker" AS
    SELECT "Inker", "InkID", keycount AS KeyCount FROM "Inker" ORDER BY "Inker" COLLATE NOCASE;
CREATE TRIGGER "QInker:insert" INSTEAD OF INSERT ON "QInker" BEGIN
    INSERT INTO "Inker" ("Inker", keycount) VALUES (NEW."Inker", COALESCE(NEW.KeyCount, 0));
END;
CREATE TRIGGER "QInker:update" INSTEAD OF UPDATE ON "QInker" BEGIN
    UPDATE "Inker" SET "Inker" = NEW."Inker", keycount = NEW.KeyCount WHERE "InkID" = OLD."InkID";
END;
CREATE TRIGGER "QInker:delete" INSTEAD OF DELETE ON "QInker" BEGIN
    DELETE FROM "Inker" WHERE "InkID" = OLD."InkID";
END;

-- The guest characters of one issue: the CharID of each slot, -1 for a slot
-- emptied later, NULL for a slot never filled.
CREATE TABLE Guest (
    GuestID INTEGER PRIMARY KEY AUTOINCREMENT,
    Char1 INTEGER CHECK (Char1 IS NULL OR Char1 BETWEEN -2147483648 AND 2147483647),
    Char2 INTEGER CHECK (Char2 IS NULL OR Char2 BETWEEN -2147483648 AND 2147483647),
    Char3 INTEGER CHECK (Char3 IS NULL OR Char3 BETWEEN -2147483648 AND 2147483647),
    Char4 INTEGER CHECK (Char4 IS NULL OR Char4 BETWEEN -2147483648 AND 2147483647),
    Char5 INTEGER CHECK (Char5 IS NULL OR Char5 BETWEEN -2147483648 AND 2147483647)
) STRICT;
CREATE UNIQUE INDEX "Guest:ID" ON Guest (GuestID);

CREATE TABLE "**Info" (
    LastUpdated TEXT
) STRICT;
INSERT INTO "**Info" (LastUpdated) VALUES ('');

-- Never written: the edit grid shows it when no series is chosen, so its
-- columns must stay those of a series table.
CREATE TABLE CMClear (
@SERIES_COLUMNS@
) STRICT;

CREATE TABLE Wish (
    WishID INTEGER PRIMARY KEY AUTOINCREMENT,
    Type INTEGER CHECK (Type IS NULL OR Type BETWEEN 1 AND 4),
    Series TEXT CHECK (Series IS NULL OR length(Series) <= 50),
    SeriesNo TEXT CHECK (SeriesNo IS NULL OR length(SeriesNo) <= 2),
    Issue TEXT CHECK (Issue IS NULL OR length(Issue) <= 6),
    Print TEXT CHECK (Print IS NULL OR length(Print) <= 2),
    Title TEXT CHECK (Title IS NULL OR length(Title) <= 50),
    Comments TEXT CHECK (Comments IS NULL OR length(Comments) <= 50)
) STRICT;
-- The wish list is read and written through this view only; WishID lets a
-- deletion remove exactly the row it was given.
CREATE VIEW QWish AS
    SELECT Type, Series, SeriesNo, Issue, Print, Title, Comments, WishID FROM Wish
    ORDER BY Type, Series COLLATE NOCASE, SeriesNo, Issue, Print;
CREATE TRIGGER "QWish:insert" INSTEAD OF INSERT ON QWish BEGIN
    INSERT INTO Wish (Type, Series, SeriesNo, Issue, Print, Title, Comments)
    VALUES (NEW.Type, NEW.Series, NEW.SeriesNo, NEW.Issue, NEW.Print, NEW.Title, NEW.Comments);
END;
CREATE TRIGGER "QWish:update" INSTEAD OF UPDATE ON QWish BEGIN
    UPDATE Wish SET Type = NEW.Type, Series = NEW.Series, SeriesNo = NEW.SeriesNo, Issue = NEW.Issue,
        Print = NEW.Print, Title = NEW.Title, Comments = NEW.Comments
    WHERE WishID = OLD.WishID;
END;
CREATE TRIGGER "QWish:delete" INSTEAD OF DELETE ON QWish BEGIN
    DELETE FROM Wish WHERE WishID = OLD.WishID;
END;

-- What the last price update found and what it found no match for.
CREATE TABLE NewPrice (
    Series TEXT,
    Pub TEXT,
    Issue INTEGER,
    Print TEXT,
    SeriesNo TEXT,
    OldPrice TEXT,
    NewPrice TEXT
);
CREATE TABLE AutoNoMatch (
    Series TEXT,
    Type INTEGER CHECK (Type IS NULL OR Type BETWEEN -32768 AND 32767),
    Pub TEXT,
    Issue INTEGER,
    Print TEXT,
    SeriesNo TEXT
);

-- The collection's totals at each price update and each day's first opening,
-- for the value over time. Amounts in whole cents; Occasion 1 is a price
-- update, 2 an opening.
CREATE TABLE "ValueHistory" (
    "Taken" TEXT NOT NULL,
    "Occasion" INTEGER NOT NULL,
    "Issues" INTEGER NOT NULL,
    "Copies" INTEGER NOT NULL,
    "ValueCents" INTEGER NOT NULL,
    "PaidCents" INTEGER NOT NULL,
    "Skipped" INTEGER NOT NULL
) STRICT;

-- The cover picture of an issue or a wish, as JPEG: Holder is the table that
-- holds the row (a series table by name, or Wish), RowKey the row's key in it
-- (the rowid of a series table, WishID). The program moves a cover with its
-- row whenever it renames a table or moves or deletes a row.
CREATE TABLE "Cover" (
    "Holder" TEXT NOT NULL COLLATE NOCASE,
    "RowKey" INTEGER NOT NULL,
    "Picture" BLOB NOT NULL,
    PRIMARY KEY ("Holder", "RowKey")
) STRICT;

COMMIT;
